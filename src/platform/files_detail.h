// What files.cpp needs from each system; implemented in files_win.cpp and
// files_posix.cpp.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tansy::files::detail {

std::FILE* openFile(const std::string& path, const char* mode);
bool syncToDisk(std::FILE* f);
// Puts from in the place of to, replacing it when it exists.
bool moveOver(const std::string& from, const std::string& to);
void removeFile(const std::string& path);

} // namespace tansy::files::detail
