// The three shared "Lucida Console" fonts that the screens and the dialogs
// write in, sized 10, 14 and 10 points plus the settings' font size offset.
// The main window makes them; the dialogs find them here without it.
#pragma once

#include <windows.h>

namespace tansy {

struct MainFonts {
    HFONT regular = nullptr; // labels, buttons, progress texts
    HFONT title = nullptr;   // bold italic screen titles
    HFONT link = nullptr;    // underlined clickable texts
};

// The fonts of the window shown (none before the first window).
const MainFonts& mainFonts();
// Set by the main window when it makes its fonts, put back when it ends.
void setMainFonts(const MainFonts& fonts);

} // namespace tansy
