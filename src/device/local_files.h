// The few file operations of device access, on the computer's side. Paths are
// ANSI text; folders end with the platform's separator.
#pragma once

#include <string>
#include <string_view>

namespace tansy::localfs {

// '\\' on Windows, '/' in the native build that the tests use.
extern const char kSeparator;

// Creates the folder and every missing parent. Leading and trailing blanks of
// the path are ignored. True when the folder exists afterwards.
bool createFolderTree(std::string_view path);
bool folderExists(const std::string& path);
bool deleteFile(const std::string& path);

} // namespace tansy::localfs
