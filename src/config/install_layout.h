// Where the program lives and where it keeps its files, worked out once at
// start-up from the program file's path and the user's local application
// data folder, plus the list of the files an installation holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// The program's own version; also what the update check compares with.
inline constexpr const char* kProgramVersion = "v2016-07-27";
inline constexpr const char* kProductName = "Tansy APK";
// The base APK's version recorded on a first start.
inline constexpr const char* kShippedNuvVersion = "v01.88.01";

struct InstallLayout {
    std::string programName;      // program file name without folder and extension
    std::string installFolder;    // folder of the program file, trailing "\"
    std::string toolsFolder;      // installFolder + "tools\"
    std::string localAppData;     // the shell's folder, trimmed, no trailing "\"
    std::string settingsFolder;   // localAppData + "\" + programName + "\"
    std::string iniPath;          // settingsFolder + programName + ".ini"
    std::string positionFilePath; // localAppData + "\" + programName + ".pos"
};

// exePath is the program file's full path (either separator accepted);
// localAppData is the shell's answer, blanks around it are dropped.
InstallLayout computeInstallLayout(std::string_view exePath, std::string_view localAppData);

// The program-wide layout, filled once at start-up.
InstallLayout& installLayout();

// The program file as an installation names it.
inline constexpr const char* kProgramFile = "TansyAPK.exe";

// Whether this build's installation comes with adb (tools\adb.exe and the
// two DLLs it loads). Without it the device screens use an adb on PATH.
#ifdef TANSY_SHIPS_ADB
inline constexpr bool kInstallationShipsAdb = true;
#else
inline constexpr bool kInstallationShipsAdb = false;
#endif

// The files this installation needs, relative to installFolder, in the
// order the start-up checks list missing ones: the program, apkweld.exe and
// the DLLs it imports, the base APK, the web files copied into projects,
// and adb with its DLLs when the installation ships adb. Nothing else is
// needed: Java and apktool are optional extras that only the
// apktool route of a build uses. The release packaging stages exactly this
// list (the installation-files program prints it).
std::vector<std::string> installationFiles(bool withAdb = kInstallationShipsAdb);

// The search path with folder as its first entry and nowhere else, so that
// starting again in the same process (or from a program that already put the
// folder first) never makes it longer: a command interpreter stops finding
// commands once the path passes its line length. Entries are compared
// without regard to ASCII case or a trailing "\"; empty entries are dropped.
std::string pathWithFolderFirst(std::string_view folder, std::string_view path);

// "Tansy APK v2016-07-27 based on NUV-BASIC! " + nuvVersion.
std::string productCaption(std::string_view nuvVersion);

} // namespace tansy
