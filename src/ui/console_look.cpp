#include "ui/console_look.h"

#include <cstdio>

namespace tansy {

std::string colourToHex(uint32_t colour) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>((colour >> 8) & 0xFF),
                  static_cast<unsigned>((colour >> 16) & 0xFF));
    return buffer;
}

std::string colourToText(uint32_t colour) {
    return "0xff" + colourToHex(colour);
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isOxff(std::string_view text, size_t at) {
    if (at + 4 > text.size()) return false;
    return text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
           (text[at + 2] == 'f' || text[at + 2] == 'F') &&
           (text[at + 3] == 'f' || text[at + 3] == 'F');
}

} // namespace

uint32_t textToColour(std::string_view text) {
    std::string rest;
    for (size_t i = 0; i < text.size();) {
        if (isOxff(text, i)) {
            i += 4;
        } else {
            rest += text[i++];
        }
    }
    if (rest.size() < 6) return 0;
    uint32_t rgb = 0;
    for (size_t i = 0; i < 6; ++i) {
        const int d = hexDigit(rest[i]);
        if (d < 0) return 0;
        rgb = rgb * 16 + static_cast<uint32_t>(d);
    }
    const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return red | (green << 8) | (blue << 16);
}

ConsoleLook defaultConsoleLook() {
    return ConsoleLook{};
}

PreviewPlace consolePreviewPlace(int orientation) {
    if (orientation == 2 || orientation == 3) return {242, 180, 182, 112};
    return {242, 160, 112, 152};
}

bool isReverseOrientation(int orientation) {
    return orientation == 3 || orientation == 5;
}

const char* consolePreviewFont(int typeface) {
    switch (typeface) {
    case 2:
        return "Arial";
    case 3:
        return "Times New Roman";
    default:
        return "Courier New";
    }
}

int consolePreviewPoints(int fontSize) {
    return (fontSize + 1) * 3;
}

} // namespace tansy
