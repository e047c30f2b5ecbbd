#include "device/command_line.h"

namespace tansy {

bool isSafeQuotedValue(std::string_view value) {
    return value.find_first_of("\"%\r\n") == std::string_view::npos;
}

bool isSafeBareValue(std::string_view value) {
    return isSafeQuotedValue(value) && value.find_first_of(" \t&|<>^;") == std::string_view::npos;
}

CommandLine& CommandLine::fixed(const char* fixedText) {
    text_ += fixedText;
    return *this;
}

CommandLine& CommandLine::bare(std::string_view value) {
    if (!isSafeBareValue(value)) safe_ = false;
    text_.append(value);
    return *this;
}

CommandLine& CommandLine::quoted(std::string_view value) {
    if (!isSafeQuotedValue(value)) safe_ = false;
    text_ += '"';
    text_.append(value);
    text_ += '"';
    return *this;
}

ToolCall& ToolCall::add(std::string_view value, bool utf8) {
    if (value.find_first_of(std::string_view("\"\r\n\0", 4)) != std::string_view::npos)
        safe_ = false;
    if (utf8 && !isValidUtf8(value)) safe_ = false;
    arguments_.push_back({std::string(value), utf8});
    return *this;
}

ToolCall& ToolCall::fixed(const char* fixedText) {
    return add(fixedText, false);
}

ToolCall& ToolCall::text(std::string_view value) {
    return add(value, false);
}

ToolCall& ToolCall::utf8(std::string_view value) {
    return add(value, true);
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace tansy
