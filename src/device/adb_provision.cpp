#include "device/adb_provision.h"

#include "common/sha256.h"
#include "common/text.h"
#include "common/zip_members.h"
#include "config/ini_file.h"
#include "config/install_layout.h"
#include "platform/files.h"

namespace tansy {

PlatformToolsPin platformToolsPin(std::string_view iniText) {
    auto value = [&](const char* key, const char* fallback) {
        std::optional<std::string> kept = readIniValue(iniText, "Config", key);
        std::string text = kept ? trimBlanks(*kept) : std::string();
        return text.empty() ? std::string(fallback) : text;
    };
    return {value(kPlatformToolsUrlKey, kPlatformToolsUrl),
            value(kPlatformToolsSha256Key, kPlatformToolsSha256)};
}

std::string platformToolsFolder(const std::string& settingsFolder) {
    return settingsFolder + "platform-tools\\";
}

std::string findAdbOnPath(std::string_view path,
                          const std::function<bool(const std::string&)>& fileExists) {
    while (!path.empty()) {
        const size_t semicolon = path.find(';');
        std::string entry = trimBlanks(path.substr(0, semicolon));
        path =
            semicolon == std::string_view::npos ? std::string_view() : path.substr(semicolon + 1);
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
        if (entry.empty()) continue;
        if (entry.back() != '\\' && entry.back() != '/') entry += '\\';
        if (fileExists(entry + "adb.exe")) return entry;
    }
    return {};
}

std::string pathWithToolFolders(std::string_view toolsFolder, std::string_view platformTools,
                                std::string_view ownAdbFolder, std::string_view path) {
    std::string result(path);
    if (!ownAdbFolder.empty()) result = pathWithFolderFirst(ownAdbFolder, result);
    if (!platformTools.empty()) result = pathWithFolderFirst(platformTools, result);
    return pathWithFolderFirst(toolsFolder, result);
}

bool unpackPlatformTools(std::string_view archive, std::string_view sha256, UnpackedTools& tools,
                         std::string& problem) {
    tools.files.clear();
    // Nothing of an archive that is not the pinned one is looked into: a
    // download cut short or changed on the way stops here.
    if (!sameSha256(sha256Hex(archive), sha256)) {
        problem = archive.empty()
                      ? "nothing was downloaded"
                      : "the downloaded file is not the expected platform-tools archive (its "
                        "SHA-256 checksum differs: the address serves another file, or the "
                        "download was cut short or changed on the way)";
        return false;
    }
    for (const char* name : kPlatformToolsFiles) {
        std::string content, why;
        if (!readZipMember(archive, std::string("platform-tools/") + name, content, why)) {
            tools.files.clear();
            problem = "the platform-tools archive cannot be used: " + why;
            return false;
        }
        tools.files.emplace_back(name, std::move(content));
    }
    return true;
}

bool writePlatformTools(const UnpackedTools& tools, const std::string& folder,
                        std::string& problem) {
    if (!files::createFolders(folder)) {
        problem = "the folder " + folder + " cannot be created";
        return false;
    }
    for (const auto& [name, content] : tools.files)
        if (!files::replaceFileContent(folder + name, content)) {
            problem = "the file " + folder + name + " cannot be written";
            return false;
        }
    return true;
}

std::string adbOfferText(const std::string& platformTools) {
    return "Tansy APK needs adb, the Android Debug Bridge, to reach a device over USB, and it "
           "found none on this computer.\r"
           "It may not ship adb itself, but it can download Google's platform-tools for "
           "Windows now (about 7 MB) and keep adb in " +
           platformTools +
           "\r"
           "By downloading them you accept the platform-tools terms: " +
           std::string(kPlatformToolsTermsPage) +
           "\r\r"
           "Download: fetch platform-tools now and accept those terms.\r"
           "Use my own adb: choose an adb.exe already on this computer.\r"
           "Not now: go back (WiFi does not need adb).";
}

namespace {

bool takeOwnAdb(const AdbPlaces& places, const AdbOfferSeams& seams) {
    const std::string chosen = seams.chooseOwnAdb();
    if (chosen.empty()) return false;
    const size_t slash = chosen.find_last_of("\\/");
    const std::string folder =
        slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // Started by bare name, it must be called adb.exe, and its DLLs must be
    // beside it, which is where Windows looks for them.
    if (ansiLower(file) != "adb.exe" || folder.empty() || !seams.fileExists(chosen)) {
        seams.tell("adb was not set up: the file chosen must be an existing adb.exe.");
        return false;
    }
    seams.keep(kOwnAdbFolderKey, folder);
    seams.setPath(pathWithToolFolders(
        places.toolsFolder, platformToolsFolder(places.settingsFolder), folder, seams.path()));
    return true;
}

} // namespace

bool provideAdb(const AdbPlaces& places, const AdbOfferSeams& seams) {
    if (!findAdbOnPath(seams.path(), seams.fileExists).empty()) return true;
    const std::string folder = platformToolsFolder(places.settingsFolder);
    // Unpacked by an earlier run whose search path was made before it.
    if (seams.fileExists(folder + "adb.exe")) {
        seams.setPath(pathWithToolFolders(places.toolsFolder, folder, "", seams.path()));
        return true;
    }
    switch (seams.ask(adbOfferText(folder))) {
    case AdbChoice::NotNow:
        return false;
    case AdbChoice::OwnAdb:
        return takeOwnAdb(places, seams);
    case AdbChoice::Download:
        break;
    }
    const PlatformToolsPin pin = platformToolsPin(places.iniText);
    std::string archive, problem;
    UnpackedTools tools;
    if (!seams.download(pin.url, archive)) {
        problem = "the download from " + pin.url + " failed or was interrupted";
    } else if (unpackPlatformTools(archive, pin.sha256, tools, problem) &&
               writePlatformTools(tools, folder, problem)) {
        seams.setPath(pathWithToolFolders(places.toolsFolder, folder, "", seams.path()));
        return true;
    }
    seams.tell("adb was not installed: " + problem +
               ".\rYou can try again, or choose an adb.exe of your own.");
    return false;
}

} // namespace tansy
