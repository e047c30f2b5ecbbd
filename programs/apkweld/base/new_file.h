// Putting a finished file in place under a name that must not exist yet:
// a keystore apkweld creates never replaces a file that appeared under its
// name while it was being made.
#pragma once

#include <filesystem>

namespace apkweld {

enum class NewFileResult { Moved, Exists, Failed };

// Moves `from` to `to` in one step, only when nothing is at `to`.
NewFileResult moveToNewName(const std::filesystem::path &from, const std::filesystem::path &to);

} // namespace apkweld
