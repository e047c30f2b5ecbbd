// A command line for the command interpreter, built from fixed text and
// checked values. Values come from outside (device listings, project fields,
// user input); a value that could add to or change the command marks the
// whole line unusable, and the runner then runs nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// A tool started directly, without the command interpreter, for values that
// the console's code page cannot carry: a device's own file names (UTF-8)
// and the local paths beside them. Each argument reaches the tool whole and
// exactly as given; nothing in it is interpreted (no operators, no
// variables: "100%.png" is a name like any other). An argument holding a
// double quote, a line break or a NUL, or a UTF-8 argument that is not
// valid UTF-8, cannot be handed over whole: the call is then unusable and
// the runner starts nothing.
class ToolCall {
  public:
    struct Argument {
        std::string value;
        bool utf8 = false; // UTF-8 bytes; otherwise program text (ANSI)
    };

    // The tool's bare name, fixed text ("adb"), found as the command
    // interpreter finds it: in the working folder, then along PATH.
    explicit ToolCall(const char* tool) : tool_(tool) {}

    ToolCall& fixed(const char* fixedText);
    // A value in program text (ANSI), such as a path on the computer.
    ToolCall& text(std::string_view value);
    // A value in UTF-8, such as a path as the device names it.
    ToolCall& utf8(std::string_view value);

    bool isSafe() const { return safe_; }
    const std::string& tool() const { return tool_; }
    const std::vector<Argument>& arguments() const { return arguments_; }

  private:
    ToolCall& add(std::string_view value, bool utf8);
    std::string tool_;
    std::vector<Argument> arguments_;
    bool safe_ = true;
};

bool isValidUtf8(std::string_view text);

} // namespace tansy
