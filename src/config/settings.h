// The program-wide settings, kept in section "Config" of the settings file,
// and the two-line window position file beside it.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

struct Settings {
    std::string languageCode = "EN"; // "language_code"
    int fontSizeOffset = 0;          // "font_size"
    std::string homeDirectory;       // "apk_folder", ends with "\"
    std::string nuvVersion;          // "nuv_version"
    std::string nuvChecksum;         // "nuv_checksum"
};

// The program-wide instance, loaded once at start-up.
Settings& settings();

// Reads the five keys from iniPath; a missing or unreadable file, or a
// missing key, gives the defaults. Values are seen cut to 259 characters.
Settings loadSettings(const std::string& iniPath);
// The same over the file's text (for the tests and the loader).
Settings parseSettings(std::string_view iniText);

// "font_size": a leading decimal number rounded to the nearest integer,
// halves away from zero; 0 when the text does not start with a number.
int parseRoundedNumber(std::string_view text);

// Writes one key of section "Config" of the program's settings file at once,
// creating the file and the section when needed. Failures are silent.
void writeSetting(std::string_view key, std::string_view value);
void writeSetting(std::string_view key, int value);

//--- window position file ----------------------------------------------------

struct WindowPosition {
    int left = 0;
    int top = 0;
};

// Two lines, left then top, each ended by CR LF.
std::string formatPositionFile(WindowPosition position);
// Blanks around a line are ignored; a missing or non-numeric line reads as 0.
WindowPosition parsePositionFile(std::string_view text);

} // namespace tansy
