// Plain forms of the free-text app name, for file names, the app's folder on
// the device and the package name; and the default version code.
#pragma once

#include "common/app_identity.h"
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

// "true" or "false", for the build script.
const char* boolText(int32_t flag);

} // namespace tansy
