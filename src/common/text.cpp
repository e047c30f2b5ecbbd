#include "common/text.h"

namespace tansy {

std::string replaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    std::string out;
    if (find.empty()) return std::string(text);
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(find, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return std::string(text.substr(b, e - b));
}

// Code page 1252: A-Z, and 0xC0-0xDE except 0xD7 (multiplication sign) pair
// with the lower case letters 0x20 above them; 0x8A/0x9A (S caron),
// 0x8C/0x9C (OE), 0x8E/0x9E (Z caron) and 0x9F/0xFF (Y diaeresis) pair too.
char ansiLowerChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
    if (u == 0x9F) return static_cast<char>(0xFF);
    return c;
}

char ansiUpperChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);
    if (u == 0xFF) return static_cast<char>(0x9F);
    return c;
}

std::string ansiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ansiLowerChar(c);
    return out;
}

std::string ansiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ansiUpperChar(c);
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace tansy
