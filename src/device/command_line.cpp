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

} // namespace tansy
