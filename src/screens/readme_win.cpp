// The read-me window: help for the current connection kind in a small window
// of its own, run by a thread of its own, so that several can stay open
// beside the wizard.
#include "language/language.h"
#include "app/main_window_win.h"
#include "config/settings.h"
#include "common/addresses.h"
#include "project/project.h"
#include "screens/readme_text.h"
#include "screens/screens_win.h"
#include "ui/rich_label_win.h"
#include "platform/wide_text_win.h"

#include <process.h>

#include <memory>

namespace tansy {
namespace {

constexpr int kReadMeLabel = 1001;
constexpr int kReadMeWidth = 627;
// The client area's size; onInit turns it into the window's outer size.
constexpr int kReadMeHeight = 148;
// The label at (2, 2), 607 x 144: 20 pixels narrower and 4 lower than the
// client area, and kept so when the window's size changes.
constexpr int kLabelMargin = 2;
constexpr int kLabelWidthLess = 20;
constexpr int kLabelHeightLess = 4;
// The stack size given to each read-me window's own thread.
constexpr unsigned kReadMeStackSize = 1024 * 1024;

// Everything the window needs, taken on the GUI thread before it starts: the
// window's thread never reads the program's state.
struct ReadMeWindow {
    std::string title;
    std::string markup;
    POINT at{0, 0};
};

// Sets the title and icon, then sizes and places the window from readMe, and fills the label last,
// once the label has its final size.
INT_PTR onInit(HWND window, const ReadMeWindow& readMe) {
    SetWindowTextW(window, toWide(readMe.title).c_str());
    HANDLE icon =
        LoadImageW(GetModuleHandleW(nullptr), L"AICO", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CXSMICON), LR_SHARED);
    if (icon) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    RECT r{0, 0, kReadMeWidth, kReadMeHeight};
    // Grows the client rectangle by the caption and borders of this window's styles, so that the
    // client area is exactly 627 x 148.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    createRichLabel(window, kReadMeLabel, kLabelMargin, kLabelMargin,
                    kReadMeWidth - kLabelWidthLess, kReadMeHeight - kLabelHeightLess);
    // Replaces the template's placeholder size and moves the window to the spot taken from the
    // main window.
    SetWindowPos(window, nullptr, readMe.at.x, readMe.at.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER);
    prepareRichLabel(window, kReadMeLabel, readMe.markup);
    return TRUE;
}

INT_PTR CALLBACK readMeProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the pointer that DialogBoxIndirectParamW passed in; the thread owns that
        // object until the dialog ends.
        return onInit(window, *reinterpret_cast<const ReadMeWindow*>(lParam));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_SIZE:
        // lParam holds the new client size. For example, a client of 700 x 200 gives a label of
        // 680 x 196.
        SetWindowPos(GetDlgItem(window, kReadMeLabel), nullptr, 0, 0,
                     LOWORD(lParam) - kLabelWidthLess, HIWORD(lParam) - kLabelHeightLess,
                     SWP_NOMOVE | SWP_NOZORDER);
        // Repaints the whole client area so the white background covers what the resize left
        // behind.
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only link clicks in the label are handled; other notifications go to the default
        // handling.
        if (header->code != EN_LINK) return FALSE;
        openLinkOnClick(window, static_cast<int>(header->idFrom),
                        *reinterpret_cast<const ENLINK*>(lParam));
        return TRUE;
    }
    case WM_CLOSE:
        // Ends the modal loop, so DialogBoxIndirectParamW returns and the window's thread
        // finishes.
        EndDialog(window, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// A DLGTEMPLATE must start on a DWORD boundary. The three zero words mean no menu, the default
// dialog class and an empty title.
struct alignas(4) ReadMeTemplate {
    DLGTEMPLATE header;
    WORD menu = 0, windowClass = 0, title = 0;
};

unsigned __stdcall readMeThread(void* parameter) {
    // Takes ownership of the data that showReadMe released, and frees it when the thread returns
    // after the window closes.
    std::unique_ptr<ReadMeWindow> readMe(static_cast<ReadMeWindow*>(parameter));
    ReadMeTemplate tpl{};
    tpl.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    // Placeholder size in dialog units; onInit sets the real size.
    tpl.header.cx = 100;
    tpl.header.cy = 50;
    // With no owner window, the modal loop runs on this thread and leaves the main window usable.
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.header, nullptr, readMeProc,
                            reinterpret_cast<LPARAM>(readMe.get()));
    return 0;
}

} // namespace

// Label 1 of the block is the title, 2 the help and 3 the store invitation.
ReadMeText readMeText(int connectionKind) {
    std::string block = screenTextIn(languagePack().languageText, readMeScreen(connectionKind));
    return {labelTextIn(block, 1),
            readMeMarkup(connectionKind, labelTextIn(block, 2), labelTextIn(block, 3),
                         kCompanionStorePage, settings().homeDirectory)};
}

void showReadMe() {
    auto readMe = std::make_unique<ReadMeWindow>();
    ReadMeText text = readMeText(gProject.connectionKind);
    readMe->title = text.title;
    readMe->markup = text.markup;
    RECT main{};
    // Opens 50 pixels right and 53 down from the main window's corner, or at (0, 0) if its
    // rectangle can't be read.
    if (GetWindowRect(mainWindow(), &main)) readMe->at = POINT{main.left + 50, main.top + 53};
    uintptr_t thread =
        _beginthreadex(nullptr, kReadMeStackSize, readMeThread, readMe.get(), 0, nullptr);
    // If no thread starts, the unique_ptr frees the data and no window opens.
    if (!thread) return;
    readMe.release(); // the thread owns it now
    // Nothing waits on the thread, so its handle is closed at once.
    CloseHandle(reinterpret_cast<HANDLE>(thread));
}

} // namespace tansy
