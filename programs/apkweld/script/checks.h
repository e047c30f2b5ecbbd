// What both engines share of the script's elements, and what is checked
// before either touches the base APK: step names, sources that must exist,
// paths that must stay in the package, the package name, the tag selector of
// the XML edits, and the signing a script asks for.
#pragma once

#include "base/paths.h"
#include "script/script.h"

#include <string>
#include <vector>

namespace apkweld {

struct Signing {
    bool custom = false;
    fs::path keystore;
    std::string password;
};

// Name of the step an element is, for the output's second line.
std::string stepName(const ScriptElement &e);

// False with the message the user reads when a source file of the app is
// missing or is a folder.
bool mustExist(const fs::path &p, const ScriptElement &e, std::string &error);

// Checks what can be checked before the base APK is decoded: sources that
// must exist, icons that must be pictures, target paths that must stay in
// the package, the package name. False with `failed` set to the element.
bool checkEdits(const Script &script, const ScriptElement *&failed, std::string &error);

// The path `text` of the script names inside the package folder `root`;
// false with the message when it leaves the package.
bool insidePackage(const fs::path &root, const std::string &text, const ScriptElement &e,
                   fs::path &out, std::string &error);

// A package name Android accepts; false with the reason in `error`.
bool validPackageName(const std::string &name, std::string &error);

// One attribute condition of a tag text: name="value".
struct TagCondition {
    std::string name, value;
};
// Splits a tag text such as `receiver android:name=".BootUpReceiver"` into
// an element name (may be empty) and attribute conditions. False when the
// text is not of that form.
bool parseTagSelector(const std::string &tag, std::string &element,
                      std::vector<TagCondition> &conds);

} // namespace apkweld
