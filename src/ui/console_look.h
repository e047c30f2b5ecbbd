// The console look-and-feel values: the colour texts the project keeps
// ("0xff" + rrggbb) and the Windows colour values (0x00BBGGRR) the dialogs
// work with, the defaults, and where the preview goes for an orientation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tansy {

// "0xff" + red, green, blue as six lower-case hex digits.
std::string colourToText(uint32_t colour);
// The six lower-case hex digits rrggbb.
std::string colourToHex(uint32_t colour);
// 0 for an empty text; otherwise every "0xff" (any letter case) removed and
// the six digits rrggbb that remain read as a colour. Digits that are not
// hexadecimal, or fewer than six of them, give 0.
uint32_t textToColour(std::string_view text);

struct ConsoleLook {
    int fontSize = 2;          // 1 small, 2 medium, 3 large
    int fontTypeface = 1;      // 1 monospace, 2 sans serif, 3 serif
    int screenOrientation = 1; // 1 sensors ... 5 reverse portrait
    int linedConsole = 1;
    uint32_t fontColour = 0x000000;
    uint32_t backgroundColour = 0xFFFFFF;
    uint32_t emptyColour = 0x786400; // red 0, green 100, blue 120
};
// What the reset button restores.
ConsoleLook defaultConsoleLook();

struct PreviewPlace {
    int x, y, width, height;
};
// Wide for the landscape orientations (2, 3), tall otherwise.
PreviewPlace consolePreviewPlace(int orientation);
bool isReverseOrientation(int orientation);
// "Courier New", "Arial" or "Times New Roman".
const char* consolePreviewFont(int typeface);
// (size + 1) x 3 points.
int consolePreviewPoints(int fontSize);

} // namespace tansy
