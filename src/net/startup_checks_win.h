// The start-up checks on Windows: the real downloader, HTTP client, message
// box, command runner and files behind the checks' seam.
#pragma once

#include "net/startup_checks.h"

#include <windows.h>

namespace tansy {

// Boxes are owned by mainWindow and titled "Tansy APK"; a new base APK
// changes mainWindow's caption.
CheckServices windowsCheckServices(HWND mainWindow);
// From the installation layout, the settings and the process's command line.
CheckContext programCheckContext();

} // namespace tansy
