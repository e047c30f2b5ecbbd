// Conversions between the program's single-byte ANSI text and the encodings
// it meets outside: UTF-8 (language files, build scripts), UTF-16 (window
// controls) and the console's OEM code page (output of console tools).
//
// On Windows these go through the system's code-page functions with the
// process's ANSI and OEM code pages; the native build uses code page 1252
// for ANSI and 437 for OEM, the pages of the machines we target.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// Characters the ANSI page cannot hold become '?'; invalid UTF-8 too.
std::string utf8ToAnsi(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);
std::u16string ansiToUtf16(std::string_view ansi);
std::string utf16ToAnsi(std::u16string_view text);
std::string oemToAnsi(std::string_view oem);
// The text in the OEM page, the one the command interpreter reads batch files
// in; false when some character has no form there (nothing is replaced by a
// look-alike or a '?').
bool ansiToOem(std::string_view ansi, std::string& oem);

// The Windows number of the ANSI code page the conversions above use (1252,
// 1250, ...): what a document that carries ANSI text must name as its page.
unsigned ansiCodePage();

} // namespace tansy
