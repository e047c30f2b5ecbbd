// libFuzzer target for apkweld's DEX reader and writer: any bytes are read
// or refused with a message; a file that is read is sorted and written, and
// what the writer wrote must read again (checksum included) and write back
// to the same bytes. The package rename runs on it too, under the same rule.
#include "dex/dex_model.h"

#include <cstddef>
#include <cstdint>

using namespace apkweld;

namespace {

// Sorts and writes; what was written must read again and write back the same.
void writeAndReread(dex::DexFile f) {
    Bytes first, second;
    if (!dex::sortDex(f) || !dex::writeDex(f, first)) return;
    dex::DexFile again;
    if (!dex::readDex(first, again)) __builtin_trap();
    if (!dex::sortDex(again) || !dex::writeDex(again, second)) __builtin_trap();
    if (first != second) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const Bytes in(data, data + size);
    dex::DexFile f;
    dex::ReadOptions options;
    options.checkChecksum = false; // the fuzzer cannot forge it
    const DexResult r = dex::readDex(in, f, options);
    if (!r) {
        if (r.message.empty() || r.offset > size) __builtin_trap();
        return 0;
    }
    dex::DexFile renamed = f;
    writeAndReread(std::move(f));
    if (dex::renamePackageStrings(renamed, "com.nuv.basic", "org.example.game"))
        writeAndReread(std::move(renamed));
    return 0;
}
