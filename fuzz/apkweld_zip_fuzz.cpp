// libFuzzer target for apkweld's ZIP reader: any bytes are opened or refused
// with a message; every entry of an opened archive lies inside it and reads
// or fails with a message; an archive laid out again by the writer opens,
// holds the same names and lays out to the same bytes a second time.
#include "zip/zip.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace apkweld;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZipArchive archive;
    const ZipResult opened = ZipArchive::open(Bytes(data, data + size), archive);
    if (!opened) {
        if (opened.message.empty() || opened.offset > size) __builtin_trap();
        return 0;
    }
    for (const ZipEntry& e : archive.entries()) {
        if (e.dataOffset + e.compressedSize > archive.centralDirectoryOffset()) __builtin_trap();
        Bytes content;
        std::string error;
        if (archive.read(e, content, error) ? content.size() != e.size : error.empty())
            __builtin_trap();
    }
    Bytes aligned;
    const ZipResult laid = alignApk(Bytes(archive.data(), archive.data() + archive.size()), aligned);
    if (!laid) {
        if (laid.message.empty()) __builtin_trap();
        return 0;
    }
    ZipArchive again;
    if (!ZipArchive::open(aligned, again) || again.entries().size() != archive.entries().size())
        __builtin_trap();
    for (size_t i = 0; i < again.entries().size(); ++i)
        if (again.entries()[i].name != archive.entries()[i].name) __builtin_trap();
    Bytes twice;
    if (!alignApk(aligned, twice) || twice != aligned) __builtin_trap();
    return 0;
}
