// adb on first need. Its prebuilt programs may not be passed on by us, so the
// installation does not carry them: the first time a USB road needs adb and
// none is found, the user is offered Google's platform-tools for Windows,
// downloaded from a pinned address and checked against a pinned SHA-256
// before anything is unpacked, or can point at an adb of their own. The
// WiFi road never needs adb.
//
// Everything here is portable; the question, the download and the file
// dialog come in through AdbOfferSeams (screens/adb_offer_win.cpp).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tansy {

// The platform-tools release downloaded when the settings pin none.
inline constexpr char kPlatformToolsUrl[] =
    "https://dl.google.com/android/repository/platform-tools_r35.0.2-win.zip";
inline constexpr char kPlatformToolsSha256[] =
    "2975a3eac0b19182748d64195375ad056986561d994fffbdc64332a516300bb9";
// Where the terms of the platform-tools download are shown.
inline constexpr char kPlatformToolsTermsPage[] =
    "https://developer.android.com/studio/releases/platform-tools";

// Keys of section "Config" of the settings file: the pinned archive and the
// folder of an adb.exe the user chose instead.
inline constexpr char kPlatformToolsUrlKey[] = "platform_tools_url";
inline constexpr char kPlatformToolsSha256Key[] = "platform_tools_sha256";
inline constexpr char kOwnAdbFolderKey[] = "adb_folder";

struct PlatformToolsPin {
    std::string url;
    std::string sha256;
};
// The pin of the settings file's text; a key that is missing or empty takes
// the default above.
PlatformToolsPin platformToolsPin(std::string_view iniText);

// settingsFolder + "platform-tools\".
std::string platformToolsFolder(const std::string& settingsFolder);

// What is taken out of the archive (its folder "platform-tools/"), in the
// order it is written: adb.exe last, so that its presence means the others
// are there too.
inline constexpr const char* kPlatformToolsFiles[] = {"AdbWinApi.dll", "AdbWinUsbApi.dll",
                                                      "NOTICE.txt", "adb.exe"};

// The first folder of the search path (";"-separated, blanks and quotes
// around an entry ignored) that holds adb.exe, with a trailing "\"; empty
// when none does.
std::string findAdbOnPath(std::string_view path,
                          const std::function<bool(const std::string&)>& fileExists);

// The search path with the tools folder first, then, when given,
// platformTools and the folder of the user's own adb; each of them nowhere
// else.
std::string pathWithToolFolders(std::string_view toolsFolder, std::string_view platformTools,
                                std::string_view ownAdbFolder, std::string_view path);

// The archive checked and unpacked in memory: false with the reason in words
// when its SHA-256 is not the pinned one (looked at before anything else)
// or when one of kPlatformToolsFiles is missing or damaged.
struct UnpackedTools {
    std::vector<std::pair<std::string, std::string>> files; // name, content
};
bool unpackPlatformTools(std::string_view archive, std::string_view sha256, UnpackedTools& tools,
                         std::string& problem);

// Writes the unpacked files into folder (created when missing).
bool writePlatformTools(const UnpackedTools& tools, const std::string& folder,
                        std::string& problem);

enum class AdbChoice { Download, OwnAdb, NotNow };

struct AdbOfferSeams {
    std::function<AdbChoice(const std::string& text)> ask;
    // The bytes at url; false when the download failed or was interrupted.
    std::function<bool(const std::string& url, std::string& bytes)> download;
    // The full path of an adb.exe the user picked; empty when cancelled.
    std::function<std::string()> chooseOwnAdb;
    std::function<void(const std::string& text)> tell;
    std::function<bool(const std::string&)> fileExists;
    // The search path of this process, and its replacement.
    std::function<std::string()> path;
    std::function<void(const std::string&)> setPath;
    // Remembers a setting of section "Config".
    std::function<void(std::string_view key, std::string_view value)> keep;
};

struct AdbPlaces {
    std::string toolsFolder;    // with trailing "\"
    std::string settingsFolder; // with trailing "\"
    std::string iniText;        // the settings file as it is now
};

// The question's text, naming the folder and the terms.
std::string adbOfferText(const std::string& platformTools);

// Makes sure "adb" can be started by bare name: true at once when the search
// path finds one; otherwise asks, and downloads and unpacks the pinned
// archive or takes the user's own adb. A failure is told to the user with
// its reason and leaves nothing written.
bool provideAdb(const AdbPlaces& places, const AdbOfferSeams& seams);

} // namespace tansy
