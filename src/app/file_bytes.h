// Whole-file reads and writes for the small text files the application core
// keeps (settings, window position, language test file).
#pragma once

#include "platform/files.h" // fileExists: one definition for the whole program

#include <string>
#include <string_view>

namespace tansy {

// False when the file cannot be opened; out is then empty.
bool loadFileBytes(const std::string& path, std::string& out);
// Creates or overwrites the file; false when it cannot be written.
bool storeFileBytes(const std::string& path, std::string_view bytes);

} // namespace tansy
