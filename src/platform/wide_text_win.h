// ANSI program text as the UTF-16 that window controls take.
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace tansy {

inline std::wstring toWide(std::string_view ansi) {
    std::u16string text = ansiToUtf16(ansi);
    return std::wstring(text.begin(), text.end());
}

} // namespace tansy
