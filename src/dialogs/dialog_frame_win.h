// What the settings dialogs share: a modal dialog of a given client size
// built from an empty template (the dialog creates its own controls in
// pixels), and the controls they add to it.
#pragma once

#include <windows.h>

#include <string>

namespace tansy {

// Runs a modal dialog owned by parent with the title and client size; proc
// gets param with WM_INITDIALOG, where it creates its controls. Returns what
// EndDialog was given (0 when the dialog could not be made).
INT_PTR runModalDialog(HWND parent, const std::string& title, int width, int height, DLGPROC proc,
                       LPARAM param);

// A child control of the dialog with the id, ANSI text and font (0: the
// default GUI font).
HWND addDialogControl(HWND dialog, const wchar_t* windowClass, const std::string& text, DWORD style,
                      int x, int y, int width, int height, int id, HFONT font = 0);

// Label text of the advanced settings screen, or the built-in text when the
// language file has none.
std::string advancedLabel(int n, const char* builtIn = "");

// The program icon "AICO" on the dialog's title bar.
void setDialogIcon(HWND dialog);

// An ANSI text of a control.
std::string dialogItemText(HWND dialog, int id);

} // namespace tansy
