// Command lines as a Windows program reads them back, and as the verbose
// console shows them.
#pragma once

#include "base/platform.h"
#include "base/process.h"

#include <string>

namespace apkweld {

// Quotes one argument so that the C runtime of the started program (and
// CommandLineToArgvW) reads it back unchanged.
std::string quoteWindowsArgument(const std::string &arg);
// The whole command line: program and arguments, each quoted when needed.
std::string windowsCommandLine(const Command &command);
// A readable command line for the verbose console (POSIX-style quoting).
std::string displayCommandLine(const Command &command, Platform platform);

} // namespace apkweld
