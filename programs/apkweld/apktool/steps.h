// Checking and carrying out the edits of a script.
#pragma once

#include "base/paths.h"
#include "script/checks.h"
#include "script/script.h"

#include <string>

namespace apkweld {

// Carries out one edit on the decoded tree at `root`.
bool applyEdit(const Script &script, const fs::path &root, const ScriptElement &e,
               Signing &signing, std::string &error);

} // namespace apkweld
