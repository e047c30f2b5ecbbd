#include "config/settings.h"

#include "platform/files.h"
#include "config/ini_file.h"
#include "config/install_layout.h"
#include "common/text.h"

#include <climits>
#include <cmath>

namespace tansy {
namespace {

constexpr const char* kSection = "Config";
// Values are read through a 260-byte buffer: longer ones are seen cut.
constexpr std::size_t kValueLimit = 259;

std::string valueOf(std::string_view iniText, std::string_view key) {
    std::string value = readIniValue(iniText, kSection, key).value_or("");
    if (value.size() > kValueLimit) value.resize(kValueLimit);
    return value;
}

std::string_view trimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A leading signed decimal integer, saturated to the int range; 0 without digits.
int leadingInteger(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

Settings& settings() {
    static Settings instance;
    return instance;
}

int parseRoundedNumber(std::string_view text) {
    std::string_view s = trimLine(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double value = 0;
    bool digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
            value += (s[i] - '0') * scale;
            digits = true;
        }
    }
    if (!digits) return 0;
    value = std::round(negative ? -value : value); // halves away from zero
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

Settings parseSettings(std::string_view iniText) {
    Settings s;
    std::string code = trimBlanks(valueOf(iniText, "language_code"));
    if (readIniValue(iniText, kSection, "language_code")) s.languageCode = code.substr(0, 2);
    s.fontSizeOffset = parseRoundedNumber(valueOf(iniText, "font_size"));
    s.homeDirectory = trimBlanks(valueOf(iniText, "apk_folder"));
    s.nuvVersion = trimBlanks(valueOf(iniText, "nuv_version"));
    s.nuvChecksum = trimBlanks(valueOf(iniText, "nuv_checksum"));
    return s;
}

Settings loadSettings(const std::string& iniPath) {
    std::string text;
    files::readWholeFile(iniPath, text); // unreadable: empty text, so the defaults
    return parseSettings(text);
}

void writeSetting(std::string_view key, std::string_view value) {
    writeIniValue(installLayout().iniPath, kSection, key, value);
}

void writeSetting(std::string_view key, int value) {
    writeSetting(key, std::to_string(value));
}

std::string formatPositionFile(WindowPosition position) {
    return std::to_string(position.left) + "\r\n" + std::to_string(position.top) + "\r\n";
}

WindowPosition parsePositionFile(std::string_view text) {
    std::string_view lines[2];
    for (std::string_view& line : lines) {
        std::size_t end = text.find('\n');
        line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return {leadingInteger(trimLine(lines[0])), leadingInteger(trimLine(lines[1]))};
}

} // namespace tansy
