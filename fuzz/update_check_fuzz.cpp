// libFuzzer target for what the start-up checks download and believe: the
// update descriptor, the base APK's version page, a decoded manifest, and a
// downloaded base APK judged whole or not.
#include "net/base_apk_version.h"
#include "net/update_info.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// What a version may hold once it goes into a download address and the
// settings file.
bool plainVersion(const std::string& v) {
    for (char c : v) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    tansy::DescriptorReading reading = tansy::readUpdateDescriptor(bytes);
    if (reading.info.updaterSize < 0) __builtin_trap();
    tansy::updateOffered(reading, "v2016-07-27", false);
    tansy::updateOffered(reading, "v2016-07-27", true);
    const size_t half = size / 2;
    tansy::isLaterVersion(bytes.substr(0, half), bytes.substr(half));

    const std::string version = tansy::versionFromVersionPage(bytes);
    if (!plainVersion(version)) __builtin_trap();
    if (!version.empty())
        tansy::baseApkDownloadUrl("https://basic.example.com",
                                  tansy::normaliseBaseApkVersion(version));
    tansy::normaliseBaseApkVersion(tansy::manifestVersionName(bytes));
    tansy::looksLikeCompleteApk(bytes);
    return 0;
}
