// How much room a text needs in a static control, measured as the control
// draws it.
#pragma once

#include <windows.h>

#include <string>

namespace tansy {

// Height of text broken into lines at width, in font (no "&" prefixes).
int wrappedTextHeight(HWND window, HFONT font, const std::wstring& text, int width);

// Height of one line of font.
int fontLineHeight(HWND window, HFONT font);

// A left-aligned label whose text breaks into several lines gets the height
// they need when designedHeight is smaller; otherwise designedHeight. The
// width and the place stay. Labels that never wrap (ellipsis, no word wrap,
// other alignments) are left alone.
void fitWrappingLabel(HWND label, int designedHeight);

} // namespace tansy
