/*
 * Turns a Command into one line of text: quoted for the Windows C runtime's argument parsing, or
 * with POSIX shell quoting for display on other platforms.
 */
#include "base/command_line.h"

namespace apkweld {

std::string quoteWindowsArgument(const std::string &arg) {
    // An empty argument is always quoted, so it comes back as an empty argument instead of
    // vanishing.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        // Backslashes are only counted here; how many get written depends on what follows them:
        // `a\"b` becomes "a\\\"b".
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a double quote.
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Doubled so that the closing quote stays unescaped: `C:\dir\` becomes "C:\dir\\".
    out.append(backslashes * 2, '\\'); // they precede the closing quote
    out += '"';
    return out;
}

std::string windowsCommandLine(const Command &command) {
    std::string line = quoteWindowsArgument(command.program);
    for (const auto &a : command.args) line += " " + quoteWindowsArgument(a);
    return line;
}

std::string displayCommandLine(const Command &command, Platform platform) {
    if (platform == Platform::Windows) return windowsCommandLine(command);
    auto quote = [](const std::string &a) {
        if (!a.empty() && a.find_first_of(" \t\n'\"\\$`*?") == std::string::npos) return a;
        std::string out = "'";
        // A single quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        for (char c : a) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string line = quote(command.program);
    for (const auto &a : command.args) line += " " + quote(a);
    return line;
}

} // namespace apkweld
