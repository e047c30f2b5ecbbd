/*
 * Reads a built-in language file from the program's own RCDATA resource named LNG_ followed by the
 * code, copied out as bytes.
 */
#include "language/builtin_language.h"

#include <windows.h>

namespace tansy {

void setBuiltInLanguageFolder(std::string) {}

std::string builtInLanguageFile(std::string_view code) {
    std::string name = "LNG_" + std::string(code);
    HRSRC found = FindResourceA(nullptr, name.c_str(), MAKEINTRESOURCEA(10)); // RT_RCDATA
    // A resource that is missing, or cannot be loaded or locked, gives an empty string.
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

} // namespace tansy
