// Saving and restoring the main window's screen position (the ".pos" file).
#pragma once

#include <windows.h>

namespace tansy {

// Writes the window's left and top edges, unless it is minimised.
void saveWindowPosition(HWND window);
// Moves the window to the stored position (not resized, not checked against
// the screen); a missing file leaves it where it is.
void restoreWindowPosition(HWND window);

} // namespace tansy
