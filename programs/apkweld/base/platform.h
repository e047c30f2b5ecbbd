// The few things the builder does differently on Windows and elsewhere.
#pragma once

#include "base/paths.h"

#include <string>
#include <vector>

namespace apkweld {

enum class Platform { Native, Windows };

Platform hostPlatform();
// The folder holding this program, with a trailing separator.
fs::path executableFolder();
// Moves `from` over `to`, replacing it in one step where the system can.
bool replaceFile(const fs::path &from, const fs::path &to);
// Writes our own text (UTF-8) to standard output, in the console's code
// page on Windows, and flushes it.
void writeOut(const std::string &utf8);
// True when a program of that name is found on PATH (on Windows also with
// the extensions .exe, .bat and .cmd).
bool programOnPath(const std::string &name);
// The program's arguments in UTF-8 (on Windows from the wide command line).
std::vector<std::string> utf8Arguments(int argc, char **argv);

} // namespace apkweld
