#include "config/install_layout.h"

#include "common/text.h"

namespace tansy {

std::vector<std::string> installationFiles(bool withAdb) {
    std::vector<std::string> files = {
        kProgramFile,
        "tools\\apkweld.exe",
        // What apkweld.exe imports besides the system's DLLs.
        "tools\\libgcrypt-20.dll",
        "tools\\libgpg-error-0.dll",
        "tools\\Basic.apk",
        "tools\\basic.js",
        "tools\\jquery-2.1.1.min.js",
        "tools\\jquery.mobile-1.4.5.min.css",
        "tools\\jquery.mobile-1.4.5.min.js",
        "tools\\styles.css",
    };
    if (withAdb) {
        for (const char* adb : {"tools\\adb.exe", "tools\\AdbWinApi.dll", "tools\\AdbWinUsbApi.dll"})
            files.push_back(adb);
    }
    return files;
}

InstallLayout computeInstallLayout(std::string_view exePath, std::string_view localAppData) {
    InstallLayout layout;
    std::size_t slash = exePath.find_last_of("\\/");
    std::string_view folder = slash == std::string_view::npos ? "" : exePath.substr(0, slash);
    std::string_view file = slash == std::string_view::npos ? exePath : exePath.substr(slash + 1);
    std::size_t dot = file.find_last_of('.');
    layout.programName = std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
    layout.installFolder = std::string(folder) + "\\";
    layout.toolsFolder = layout.installFolder + "tools\\";

    // The shell's answer is used as given apart from surrounding blanks.
    layout.localAppData = trimBlanks(localAppData);
    layout.settingsFolder = layout.localAppData + "\\" + layout.programName + "\\";
    layout.iniPath = layout.settingsFolder + layout.programName + ".ini";
    layout.positionFilePath = layout.localAppData + "\\" + layout.programName + ".pos";
    return layout;
}

InstallLayout& installLayout() {
    static InstallLayout layout;
    return layout;
}

namespace {

std::string_view withoutTrailingSeparator(std::string_view entry) {
    while (!entry.empty() && (entry.back() == '\\' || entry.back() == '/'))
        entry.remove_suffix(1);
    return entry;
}

bool sameFolder(std::string_view a, std::string_view b) {
    a = withoutTrailingSeparator(a);
    b = withoutTrailingSeparator(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

std::string pathWithFolderFirst(std::string_view folder, std::string_view path) {
    std::string result(folder);
    while (!path.empty()) {
        const std::size_t semicolon = path.find(';');
        const std::string_view entry = path.substr(0, semicolon);
        path = semicolon == std::string_view::npos ? std::string_view() : path.substr(semicolon + 1);
        if (entry.empty() || sameFolder(entry, folder)) continue;
        result += ';';
        result.append(entry);
    }
    return result;
}

std::string productCaption(std::string_view nuvVersion) {
    return std::string(kProductName) + " " + kProgramVersion + " based on NUV-BASIC! " +
           std::string(nuvVersion);
}

} // namespace tansy
