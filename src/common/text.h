// Small text helpers shared by every part of the program. Text inside the
// program is single-byte ANSI (code page 1252 on the machines we target).
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// A copy of text with every occurrence of find replaced, case-sensitive,
// left to right, non-overlapping. An empty find returns text unchanged.
std::string replaceAll(std::string_view text, std::string_view find, std::string_view replacement);

// Leading and trailing blanks (spaces only) removed.
std::string trimBlanks(std::string_view text);

// Lower- and upper-casing of code page 1252 text, byte for byte, as the
// system's ANSI rules do it (letters with accents included).
std::string ansiLower(std::string_view text);
std::string ansiUpper(std::string_view text);
char ansiLowerChar(char c);
char ansiUpperChar(char c);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

} // namespace tansy
