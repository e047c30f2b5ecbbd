// The shell script through which the bridge runs a host program: pure text
// work, shared by the Windows bridge and its native tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tansy::bridge {

// One argument quoted for a POSIX shell: 'it'\''s' style.
std::string shellQuote(const std::string& arg);

// True for an argument that is a Windows path with a drive letter
// (C:\..., z:/...), which the bridge converts to a host path.
bool isDrivePath(const std::string& arg);

// The tool name a bridge stands for: its file name without folder and
// without ".exe", lower-cased ("C:\x\tools\ADB.EXE" gives "adb").
std::string toolNameFromModulePath(const std::string& modulePath);

// Reads "name=/host/path" lines (blank lines and lines starting with "#"
// ignored) and returns the host path for name, or name itself when no line
// names it (the host program is then looked up on the host's PATH).
std::string hostProgramFor(const std::string& name, const std::string& mapText);

struct ScriptPaths {
    std::string workFolder; // host folder the command runs in
    std::string outFile;    // standard output goes here
    std::string errFile;    // standard error goes here
    std::string doneFile;   // holds the exit code once the program has ended
    // Variables set for the host program, as host paths: Wine hands the
    // Windows TEMP to host programs under another name, in its Windows form.
    std::vector<std::pair<std::string, std::string>> environment;
};

// The script: changes to the work folder, checks that the program exists
// (a clear message and exit code 127 otherwise), runs it with the quoted
// arguments and stdin from /dev/null, and always writes the done file last,
// through a rename, so that the bridge never sees half of it.
std::string buildScript(const std::string& toolName, const std::string& hostProgram,
                        const std::vector<std::string>& hostArgs, const ScriptPaths& paths);

} // namespace tansy::bridge
