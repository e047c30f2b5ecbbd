// The program's ANSI text as the UTF-16 that window controls and menus take.
#pragma once

#include "platform/codepage.h"

#include <string>
#include <string_view>

namespace tansy {

inline std::wstring wideText(std::string_view ansi) {
    std::u16string text = ansiToUtf16(ansi);
    return std::wstring(text.begin(), text.end());
}

} // namespace tansy
