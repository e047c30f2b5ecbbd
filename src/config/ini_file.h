// A small reader and writer of Windows INI text, enough for the settings
// file: sections and keys are matched without regard to letter case, other
// lines are kept as they stand, and each write goes to the file at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tansy {

// The raw value of key in section (everything after the first "=", without
// the line end); nothing when the file, section or key is missing.
std::optional<std::string> readIniValue(std::string_view iniText, std::string_view section,
                                        std::string_view key);

// The text with key set to value: an existing key of the section keeps its
// line and spelling, a new key is appended after the section's last entry,
// a missing section is appended at the end. Lines end with CR LF.
std::string setIniValue(std::string_view iniText, std::string_view section, std::string_view key,
                        std::string_view value);

// Reads path (missing file = empty text), sets the value and writes it back.
bool writeIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

} // namespace tansy
