// libFuzzer target for the device listing parsers: what "ls -l -R" printed
// on the phone, a companion app's plain list, and build.prop. Every entry
// they keep names a place below the device's storage root; the copy makes
// it a path under the home directory only when the computer can hold it, so
// a kept entry that the copy would take must be one that cannot leave it.
#include "device/device_access.h"
#include "device/listing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

void mustBeSafe(const std::vector<std::string>& entries) {
    for (const std::string& e : entries) {
        if (!tansy::isDeviceRelativePath(e)) __builtin_trap();
        if (tansy::isCopyablePath(e) && !tansy::isSafeRelativePath(e)) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (std::string_view root : {"/sdcard/", "/storage/emulated/0/"}) {
        std::vector<std::string> files;
        tansy::parseRecursiveListing(text, root, files);
        mustBeSafe(files);
    }

    std::vector<std::string> plain;
    tansy::parsePlainList(text, plain);
    mustBeSafe(plain);
    std::unordered_set<std::string> seen(plain.begin(), plain.end());
    if (seen.size() != plain.size()) __builtin_trap(); // a line is taken once

    std::string value;
    if (tansy::buildProperty(text, "ro.product.brand=", value) &&
        value.find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    return 0;
}
