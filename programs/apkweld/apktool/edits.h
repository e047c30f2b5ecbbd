// The edits of the build script, carried out on the decoded package.
// Each returns false with a message in plain words when it cannot be done.
#pragma once

#include "base/paths.h"
#include "script/script.h"

#include <string>

namespace apkweld {

// The form in which a string value reaches a resource file: escaped the
// way aapt reads it (apostrophe, double quote, backslash, a leading "@" or
// "?", line breaks and tabs), then escaped for XML.
std::string aaptEscape(const std::string &value);

bool modifyXmlValues(const fs::path &root, const ScriptElement &e, std::string &error);
// <modify_xml> (file given by source) and <modify_manifest>.
bool modifyXml(const fs::path &root, const ScriptElement &e, std::string &error);
bool modifyManifest(const fs::path &root, const ScriptElement &e, std::string &error);
bool changePackage(const fs::path &root, const ScriptElement &e, std::string &error);

// Sets versionCode or versionName in apktool.yml, where apktool keeps them.
bool setVersionInfo(const fs::path &root, const std::string &key, const std::string &value,
                    std::string &error);

// Replaces the launcher icon (and round icon) named in the manifest at
// every density the package carries.
bool setAppIcon(const fs::path &root, const fs::path &source, std::string &error);

// Copies a picture into a drawable folder. The file type is taken from the
// content, not from the name the script chose ("splash.peg" for a JPEG),
// and formats aapt does not take are converted to PNG. An empty source
// means "no picture": a transparent 1x1 PNG keeps the resource the code
// refers to. Returns the path written.
bool copyDrawable(const fs::path &source, const fs::path &target, fs::path &written,
                  std::string &error);

} // namespace apkweld
