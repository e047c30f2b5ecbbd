// Plain forms of the free-text app name, for file names, the app's folder on
// the device and the package name; and the default version code.
#pragma once

#include "project/project.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tansy {

// Accented letters reduced to their base letter, ligatures expanded
// ("Café" -> "Cafe", "Æ" -> "AE"); everything else unchanged.
std::string foldAccents(std::string_view text);

// Only 0-9, A-Z and a-z, in order.
std::string keepAlphanumerics(std::string_view text);

// Base of the project file, build script and APK names, and the default app
// folder: the plain form of appName. Never empty: a name without a Latin
// letter or digit ("!!!", a name in Cyrillic) gives "App" and 8 hexadecimal
// digits of the name's MD5, so that two such projects keep files of their own;
// one that Windows takes for a device ("Con", "Com1") gets "App" before it.
std::string projectBaseName(const Project& project);

// "com.nuv." + the base name (letter case kept); a base name that starts with
// a digit gets "app" before it, since each part of a package name starts with
// a letter ("2048" -> "com.nuv.app2048").
std::string defaultPackageName(const Project& project);

// The version name without its dots, padded with leading zeros to 4 digits
// and cut to the first kMaxVersionCodeDigits.
std::string defaultVersionCode(std::string_view versionName);

//--- the builder's rules for the app's identity (apkweld applies the same)

// What is wrong with a package name.
enum class PackageNameProblem {
    kNone,
    kEmpty,
    kOnePart,      // no dot: at least two parts are needed
    kEmptyPart,    // two dots in a row, or a dot at either end
    kPartStart,    // a part starts with something else than a letter A to Z
    kBadCharacter, // a character other than A to Z, a to z, 0 to 9, _ and .
};
PackageNameProblem packageNameProblem(std::string_view name);

// The builder takes a version code of 1 to 9 digits (a larger number may
// pass what Android accepts).
inline constexpr size_t kMaxVersionCodeDigits = 9;
bool isValidVersionCode(std::string_view code);

// True when name is one plain folder name that Windows accepts: not empty,
// not "." or "..", none of \ / : * ? " < > | nor a control character (so no
// separator and no drive), no trailing dot or blank (Windows would drop it and
// name another folder), and not a device name (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, with or without an extension). The app folder must be
// one: the build moves files below it and the package holds it in paths.
bool isPlainFolderName(std::string_view name);

// "true" or "false", for the build script.
const char* boolText(int32_t flag);

} // namespace tansy
