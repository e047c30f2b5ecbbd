// Plain forms of the free-text app name, for file names, the app's folder on
// the device and the package name; and the default version code.
#pragma once

#include "project/project.h"

#include <string>
#include <string_view>

namespace tansy {

// Accented letters reduced to their base letter, ligatures expanded
// ("Café" -> "Cafe", "Æ" -> "AE"); everything else unchanged.
std::string foldAccents(std::string_view text);

// Only 0-9, A-Z and a-z, in order.
std::string keepAlphanumerics(std::string_view text);

// Base of the project file, build script and APK names.
std::string projectBaseName(const Project& project);

// "com.nuv." + the plain form of appName (letter case kept).
std::string defaultPackageName(const Project& project);

// The version name without its dots, padded with leading zeros to 4 digits.
std::string defaultVersionCode(std::string_view versionName);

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
