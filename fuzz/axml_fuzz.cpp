// libFuzzer target for apkweld's binary XML reader (the manifest and the
// res/xml files of a base APK): any bytes are read or refused with a
// message and an offset inside them; a file that is read is written again,
// and what is written reads back and writes the same bytes.
#include "axml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    apkweld::AxmlDocument doc;
    const apkweld::ResResult r = apkweld::AxmlDocument::read(data, size, doc);
    if (!r) {
        if (r.message.empty() || r.offset > size) __builtin_trap();
        return 0;
    }
    if (!doc.rootElement()) __builtin_trap();
    doc.namespaceUri("android");
    const apkweld::Bytes once = doc.write();
    apkweld::AxmlDocument again;
    if (!apkweld::AxmlDocument::read(once, again)) __builtin_trap();
    if (again.write() != once) __builtin_trap();
    // An edit on whatever was read keeps the file readable.
    if (again.setStringAttribute(*again.rootElement(), "http://schemas.android.com/apk/res/android",
                                 "summary", 0x010101e9, "fuzz")) {
        apkweld::AxmlDocument edited;
        if (!apkweld::AxmlDocument::read(again.write(), edited)) __builtin_trap();
    }
    return 0;
}
