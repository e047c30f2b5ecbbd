#include "app/window_position_win.h"

#include "config/install_layout.h"
#include "config/settings.h"
#include "platform/files.h"

namespace tansy {

void saveWindowPosition(HWND window) {
    if (IsIconic(window)) return;
    RECT r;
    if (!GetWindowRect(window, &r)) return;
    files::writeWholeFile(installLayout().positionFilePath, formatPositionFile({r.left, r.top}));
}

void restoreWindowPosition(HWND window) {
    std::string text;
    const std::string& path = installLayout().positionFilePath;
    if (!files::fileExists(path) || !files::readWholeFile(path, text)) return;
    WindowPosition p = parsePositionFile(text);
    SetWindowPos(window, nullptr, p.left, p.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace tansy
