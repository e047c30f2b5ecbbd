// Files of res/ named the way apktool names them when it decodes an APK
// (`res/drawable/splash.png`, `res/mipmap-hdpi-v4/ic_launcher.png`), found
// through the resource table: the folder is the type and the configuration,
// the file name the resource's name. The path a file has inside the APK is
// the value of the resource in that configuration, and may be anything.
#pragma once

#include "res/arsc.h"

#include <string>
#include <vector>

namespace apkweld {

// The qualifiers of a configuration as apktool writes them in a folder
// name ("hdpi-v4"; empty for the default configuration). False when the
// configuration holds something this reader does not name exactly (a
// script or variant of a locale, a mobile network...): such a folder is
// never matched.
bool configQualifiers(const Bytes &config, std::string &out);

// A resource file: the value of one resource in one configuration.
struct ResFile {
    ArscType *type = nullptr;
    std::uint8_t typeId = 0;
    std::uint32_t entryId = 0;
    std::string folder;  // apktool's folder: type name and qualifiers
    std::string name;    // the resource's name
    std::string apkPath; // where the file lies in the APK
};

// The extension apktool gives a resource file decoded from apkPath
// (".png", ".9.png", ".xml"; empty when it has none).
std::string apktoolExtension(const std::string &apkPath);

// Splits an apktool path res/<folder>/<name><extension>. False when it is
// not of that form.
bool splitApktoolPath(const std::string &path, std::string &folder, std::string &name,
                      std::string &extension);

// The resource file an apktool path names, matched by folder and name
// (the extension may differ: a picture whose type changes keeps its
// resource). False when the table has no such file.
bool findResourceFile(ArscTable &table, const std::string &apktoolPath, ResFile &out);

// Every file of a resource, one per configuration that has a file value.
std::vector<ResFile> resourceFiles(ArscTable &table, std::uint32_t resId);

} // namespace apkweld
