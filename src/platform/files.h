// Whole-file access for the portable core.
//
// Paths are the program's own texts: ANSI, with backslashes, as Windows uses
// them. The native build (tests only) turns every backslash into a slash
// before it touches the disk, so the same path texts work there.
#pragma once

#include <string>
#include <string_view>

namespace tansy::files {

// The whole content of a file, read in binary mode; false (and empty
// content) when the file cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& content);

bool fileExists(const std::string& path);

// Creates or truncates path and writes content to it.
bool writeWholeFile(const std::string& path, std::string_view content);

// Writes content to a temporary file beside path, forces it to the disk and
// only then puts it in the place of path. A crash or a full disk on the way
// leaves the old file as it was; the temporary file is removed on failure.
bool replaceFileContent(const std::string& path, std::string_view content);

// Puts a copy of source in the place of target as replaceFileContent does:
// target is either the old file or the whole copy, never missing or cut,
// even when source lies on another drive.
bool replaceWithCopy(const std::string& source, const std::string& target);

// Copies a file, replacing the target when it exists.
bool copyWholeFile(const std::string& from, const std::string& to);

// Opens the file for binary access and closes it again, so that it exists
// afterwards; an existing file keeps its content.
bool touchFile(const std::string& path);

// Creates the folder and every missing folder above it; true when it exists
// afterwards.
bool createFolders(const std::string& folder);

// The name the temporary file of replaceFileContent gets beside path.
std::string temporarySibling(const std::string& path);

} // namespace tansy::files
