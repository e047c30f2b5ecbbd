#include "ui/main_fonts_win.h"

namespace tansy {
namespace {
MainFonts gFonts;
}

const MainFonts& mainFonts() {
    return gFonts;
}

void setMainFonts(const MainFonts& fonts) {
    gFonts = fonts;
}

} // namespace tansy
