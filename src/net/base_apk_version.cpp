/*
 * Pulls a base APK version out of a version page, a decoded manifest or tool output, in each case
 * by the first textual match. It then brings the version into the recorded "v" form and builds its
 * download address. looksLikeCompleteApk checks a download only by ZIP signatures at its start and
 * near its end.
 */
#include "net/base_apk_version.h"

#include "common/text.h"

namespace tansy {
namespace {

bool isVersionChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '_';
}

} // namespace

std::string versionFromVersionPage(std::string_view page) {
    size_t versions = page.find("<div id=\"versions\">");
    if (versions == std::string_view::npos) return {};
    size_t title = page.find("title=\"", versions);
    if (title == std::string_view::npos) return {};
    // Skips the seven characters of title=".
    size_t start = title + 7;
    size_t end = page.find('"', start);
    if (end == std::string_view::npos) return {};
    std::string_view candidate = page.substr(start, end - start);
    for (char c : candidate)
        if (!isVersionChar(c)) return {};
    return std::string(candidate);
}

std::string manifestVersionName(std::string_view manifest) {
    size_t name = manifest.find("android:versionName");
    if (name == std::string_view::npos) return {};
    size_t open = manifest.find('"', name);
    if (open == std::string_view::npos) return {};
    size_t close = manifest.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(manifest.substr(open + 1, close - open - 1));
}

std::string normaliseBaseApkVersion(std::string_view versionName) {
    std::string version(versionName);
    // A single digit before the first dot gets a leading zero, so "1.88.01" becomes "01.88.01",
    // while "12.0" is left alone.
    if (version.size() >= 2 && version[1] == '.') version.insert(0, "0");
    // A "v" or "V" already in front is kept; otherwise one is added, and an empty name becomes
    // "v".
    if (version.empty() || ansiLowerChar(version[0]) != 'v') version.insert(0, "v");
    return version;
}

std::string baseApkDownloadUrl(std::string_view site, std::string_view version) {
    return std::string(site) + "/artifact/download/nuv-basic/android/" + std::string(version) +
           "/Basic.apk";
}

bool looksLikeCompleteApk(std::string_view bytes) {
    if (!startsWith(bytes, std::string_view("PK\x03\x04", 4))) return false;
    // The end record is 22 bytes plus a comment of at most 65535.
    constexpr size_t kEndRecord = 22, kLongestComment = 65535;
    if (bytes.size() < 4 + kEndRecord) return false;
    // Only the last 22+65535 bytes can hold the end record. For a 100000-byte file, the search
    // window therefore starts at 34443.
    size_t from = bytes.size() > kEndRecord + kLongestComment
                      ? bytes.size() - kEndRecord - kLongestComment
                      : 0;
    // rfind takes the last signature, and that signature must leave room for a full 22-byte record
    // before the end of the data.
    size_t end = bytes.rfind(std::string_view("PK\x05\x06", 4));
    return end != std::string_view::npos && end >= from && end + kEndRecord <= bytes.size();
}

std::string manifestCommandVersionName(std::string_view output) {
    constexpr std::string_view kKey = "versionName: ";
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = output.size();
        const std::string_view line = output.substr(at, end - at);
        if (line.substr(0, kKey.size()) == kKey) return std::string(line.substr(kKey.size()));
        // A CR LF pair produces an empty line between them, which simply fails to match the key.
        at = end + 1;
    }
    return {};
}

} // namespace tansy
