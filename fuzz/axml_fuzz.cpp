// libFuzzer target for apkweld's binary XML reader (the manifest and the
// res/xml files of a base APK): any bytes are read or refused with a
// message and an offset inside them; a file that is read is written again,
// and what is written reads back and writes the same bytes.
#include "res/axml.h"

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
    // Every edit a build makes, on whatever was read, keeps the file
    // readable: attributes set and removed, elements added and removed.
    const std::string android = "http://schemas.android.com/apk/res/android";
    auto readable = [&] {
        apkweld::AxmlDocument edited;
        if (!apkweld::AxmlDocument::read(again.write(), edited)) __builtin_trap();
    };
    apkweld::AxmlNode &root = *again.rootElement();
    if (again.setStringAttribute(root, android, "summary", 0x010101e9, "fuzz")) readable();
    const std::string raw = "7";
    if (again.setAttribute(root, android, "versionCode", 0x0101021b,
                           {8, apkweld::res::kTypeIntDec, 7}, &raw))
        readable();
    again.removeAttribute(root, android, "label");
    readable();
    const apkweld::AxmlNode *first = root.children.empty() ? nullptr : root.children.front().get();
    if (apkweld::AxmlNode *added = again.insertElement(root, first, "", "uses-permission", 1)) {
        if (again.setStringAttribute(*added, android, "name", 0x01010003, "android.permission.X"))
            readable();
        again.removeNode(*added);
        readable();
    }
    for (auto &child : root.children)
        if (child->kind == apkweld::AxmlNode::Kind::Element) {
            again.removeNode(*child);
            readable();
            break;
        }
    return 0;
}
