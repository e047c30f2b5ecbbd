// A command line for the command interpreter, built from fixed text and
// checked values. Values come from outside (device listings, project fields,
// user input); a value that could add to or change the command marks the
// whole line unusable, and the runner then runs nothing.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// A value placed inside double quotes may hold anything but a double quote,
// a percent sign or a line break; an unquoted one, in addition, no blank and
// none of & | < > ^ ;.
bool isSafeQuotedValue(std::string_view value);
bool isSafeBareValue(std::string_view value);

class CommandLine {
  public:
    // Fixed text only: a string literal written in our own code.
    CommandLine(const char* fixedText) : text_(fixedText) {}

    CommandLine& fixed(const char* fixedText);
    // Appends the value as it stands (the command line does not quote it).
    CommandLine& bare(std::string_view value);
    // Appends the value enclosed in double quotes.
    CommandLine& quoted(std::string_view value);

    bool isSafe() const { return safe_; }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    bool safe_ = true;
};

} // namespace tansy
