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

// "true" or "false", for the build script.
const char* boolText(int32_t flag);

} // namespace tansy
