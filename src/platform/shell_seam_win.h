// The system dialogs and shell calls the screens use, each behind a
// replaceable function so that tests can answer them (the real ones need a
// person at the screen or start other programs).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tansy {

// The save-file dialog used as a folder chooser: owned by owner, starting in
// the current folder, no file type filter, the folder must exist. Returns the
// chosen path (ANSI), or empty text when cancelled.
struct SaveDialogRequest {
    HWND owner = nullptr;
    std::string title;
    std::string proposedName;
};
using SaveDialogHandler = std::function<std::string(const SaveDialogRequest& request)>;
std::string chooseSavePath(const SaveDialogRequest& request);
// An empty handler restores the system dialog.
void setSaveDialogHandler(SaveDialogHandler handler);

// The shell's "open" verb in a normal window: web pages, folders through
// "explorer.exe". False when the shell could not start it.
using ShellOpenHandler =
    std::function<bool(const std::string& file, const std::string& parameters)>;
bool shellOpen(const std::string& file, const std::string& parameters);
void setShellOpenHandler(ShellOpenHandler handler);

// A popup menu shown at a screen point, returning the chosen item's number
// (0 when dismissed); right-button tracking allowed.
using MenuTracker = std::function<int(HMENU menu, HWND owner, POINT at)>;
int trackPopupMenu(HMENU menu, HWND owner, POINT at);
void setMenuTracker(MenuTracker tracker);

} // namespace tansy
