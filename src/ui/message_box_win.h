// The program's own message box (every question and notice goes through it)
// and two helpers every dialog of the program uses.
#pragma once

#include <windows.h>

#include <string>

namespace tansy {

// Shows a modal box owned by parent and returns the 1-based position of the
// pressed button, or 0 when it was closed without one (Escape, close box).
// text and title are ANSI; lines in text are separated by a single CR. An
// empty title shows the program file's name. style takes the system message
// box values: the low three bits choose the buttons (MB_OK ... MB_CANCELTRYCONTINUE),
// 0x10/0x20/0x30/0x40 the icon. buttonList ("First;Second;...") is used only
// when the button bits are 0; empty means a single OK button.
int showMessageBox(HWND parent, const std::string& text, const std::string& title, unsigned style,
                   const std::string& buttonList = std::string());

// Colour values for the message box: a COLORREF (0x00BBGGRR), or -1 for the
// system's default.
constexpr int kDefaultColour = -1;

// The text font (face trimmed of blanks, point size), the text and background
// colours; also sets the button font to the same face and size.
void setMessageBoxFont(const std::string& face, int pointSize, int textColour, int backColour);
void setMessageBoxButtonFont(const std::string& face, int pointSize);

// Moves dialog to the centre of its parent's (or owner's) client area, or of
// the desktop work area when it has neither.
void centreOnParent(HWND dialog);

// Gives dialog two keyboard shortcuts: Enter sends command 1 (IDOK) and
// Escape command 2 (IDCANCEL). They work in every modal loop of the thread
// (DialogBox, the message box); a loop of our own calls translateDialogKeys.
// The table is freed with the dialog.
void addDialogKeys(HWND dialog);
bool translateDialogKeys(MSG& message);

} // namespace tansy
