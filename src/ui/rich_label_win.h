// Rich labels: read-only RichEdit 1.0 controls ("RichEdit" class) that show a
// markup text as RTF, detect URLs and open a clicked one in the browser,
// without ever showing a blinking caret while nothing is selected.
#pragma once

#include <windows.h>
#include <richedit.h>

#include <functional>
#include <string>

namespace tansy {

// Loads "RICHED32.DLL" (once; the library stays loaded for the process).
// False when it cannot be loaded.
bool loadRichLabelLibrary();

// The window styles hosts create a rich label with:
// WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE.
constexpr DWORD kRichLabelStyle = 0x50200804;

// Creates an empty "RichEdit" control with kRichLabelStyle; 0 on failure.
// The host then calls prepareRichLabel on it.
HWND createRichLabel(HWND parent, int controlId, int x, int y, int width, int height);

// Turns the existing "RichEdit" control controlId of dialog into a rich label
// showing markup: subclasses it (properties "OldProc" and "Initial_Paint"),
// asks for change, selection and link notifications, switches URL detection
// on, sets the RTF text and posts WM_KILLFOCUS to it. A control that is
// already a rich label only gets the new text.
void prepareRichLabel(HWND dialog, int controlId, const std::string& markup);
// The same for a markup text in the given Windows code page instead of the
// process's ANSI page.
void prepareRichLabel(HWND dialog, int controlId, const std::string& markup, unsigned codePage);

// For a host's WM_NOTIFY with code EN_LINK: on a left button press opens the
// link's text with the shell and returns true; any other mouse message does
// nothing and returns false.
bool openLinkOnClick(HWND dialog, int controlId, const ENLINK& link);

// Where openLinkOnClick hands the link text (ANSI). By default the shell's
// "open" verb (ShellExecute, SW_SHOW); tests install a recorder. An empty
// function restores the default.
using LinkOpener = std::function<void(const std::string& link)>;
void setLinkOpener(LinkOpener opener);

} // namespace tansy
