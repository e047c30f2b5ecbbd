// Checking and carrying out the edits of a script.
#pragma once

#include "base/paths.h"
#include "script/script.h"

#include <string>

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

// Carries out one edit on the decoded tree at `root`.
bool applyEdit(const Script &script, const fs::path &root, const ScriptElement &e,
               Signing &signing, std::string &error);

} // namespace apkweld
