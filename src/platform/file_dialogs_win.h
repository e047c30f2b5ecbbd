// The system's open-file, save-file and colour dialogs, each behind a
// replaceable function so that tests can answer them, as the other system
// dialogs of shell_seam_win.h are.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tansy {

struct FileDialogRequest {
    HWND owner = nullptr;
    bool save = false;       // the save dialog, else the open dialog
    std::string title;       // empty: the system's
    std::string startFolder; // empty: the current folder
    std::string proposedName;
    // (description, patterns) in order.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string defaultExtension; // save dialog: added to a name without one
};
// The chosen full path (ANSI), or empty text when cancelled. The open dialog
// accepts only an existing file.
using FileDialogHandler = std::function<std::string(const FileDialogRequest& request)>;
std::string chooseFile(const FileDialogRequest& request);
// An empty handler restores the system dialog.
void setFileDialogHandler(FileDialogHandler handler);

// The colour chooser starting at colour, with one list of custom colours
// kept for the whole process; true and colour set when the user picked one.
using ColourDialogHandler = std::function<bool(HWND owner, COLORREF& colour)>;
bool chooseColour(HWND owner, COLORREF& colour);
void setColourDialogHandler(ColourDialogHandler handler);

// The image filters of the icon and splash pictures, "All Images" first.
std::vector<std::pair<std::string, std::string>> imageFileFilters();

} // namespace tansy
