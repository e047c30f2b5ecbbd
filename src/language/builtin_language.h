// Where the six built-in language files come from: the program's raw data
// resources "LNG_xx" on Windows, a folder of xx.xml files in the native build.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// The UTF-8 bytes of the built-in file for a two-letter code ("FR"); empty
// when there is none.
std::string builtInLanguageFile(std::string_view code);

// Native build only: the folder holding en.xml, fr.xml, ... (tests point it
// at resources/lang).
void setBuiltInLanguageFolder(std::string folder);

} // namespace tansy
