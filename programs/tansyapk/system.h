// What the command-line build needs of the system beyond the core's seams:
// the console, the process environment, folders and the program's place.
//
// Paths here are in the system's own text: UTF-8 on Linux, the ANSI code
// page on Windows (what main receives). Folders end with the separator.
#pragma once

#include <string>

namespace tansyapk {

extern const char kSeparator;         // '/' or '\\'
extern const char kPathListSeparator; // ':' or ';'
extern const char kToolName[];        // "apkweld" or "apkweld.exe"

enum class Stream { out, err };
bool isTerminal(Stream stream);
void writeText(Stream stream, const std::string& text);

// Sets a variable of this process's environment (inherited by the tools).
void setVariable(const char* name, const std::string& value);

// The folder of this program.
std::string programFolder();
// An existing folder as an absolute path; empty when it is not a folder.
std::string absoluteFolder(const std::string& path);
// A file's absolute path (it need not exist).
std::string absoluteFile(const std::string& path);
bool isFolder(const std::string& path);
bool isFile(const std::string& path);
bool isExecutable(const std::string& path);
// An absolute path of the system ("/x", "C:\x", "\\server\x").
bool isAbsolute(const std::string& path);

// A new, empty folder of this run's own under the temporary folder; empty
// when it cannot be made. Removed with everything in it by removeFolder.
std::string makePrivateFolder(const std::string& temporaryFolder);
void removeFolder(const std::string& folder);

// Text of the project (ANSI) as the system's text.
std::string hostText(const std::string& ansi);

} // namespace tansyapk
