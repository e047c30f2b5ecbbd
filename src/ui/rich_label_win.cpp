#include "ui/rich_label_win.h"

#include <shellapi.h>

#include <vector>

#include "platform/codepage.h"
#include "ui/markup.h"

namespace tansy {

namespace {

const char kOldProc[] = "OldProc";
const char kInitialPaint[] = "Initial_Paint";

LinkOpener& linkOpener() {
    static LinkOpener opener;
    return opener;
}

void openWithShell(const std::string& link) {
    // A link the shell cannot open is ignored.
    ShellExecuteA(nullptr, "open", link.c_str(), "", "", SW_SHOW);
}

WNDPROC oldProc(HWND control) {
    return reinterpret_cast<WNDPROC>(GetPropA(control, kOldProc));
}

// True when nothing is selected, so the caret would only blink.
bool selectionEmpty(HWND control) {
    CHARRANGE range{0, 0};
    SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range.cpMin == range.cpMax;
}

// Keeps the caret hidden while nothing is selected; the text can still be
// selected and copied.
LRESULT CALLBACK richLabelProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = oldProc(control);
    if (!previous) return DefWindowProcA(control, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS: {
        LRESULT result = CallWindowProcA(previous, control, message, wParam, lParam);
        DestroyCaret();
        return result;
    }
    case WM_PAINT:
        if (GetFocus() == control && !GetPropA(control, kInitialPaint)) {
            SetPropA(control, kInitialPaint, reinterpret_cast<HANDLE>(1));
            CallWindowProcA(previous, control, message, wParam, lParam);
            DestroyCaret();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        CallWindowProcA(previous, control, message, wParam, lParam);
        if (selectionEmpty(control)) DestroyCaret();
        return 0;
    case WM_KEYDOWN:
        if (GetFocus() == control) {
            LRESULT result = CallWindowProcA(previous, control, message, wParam, lParam);
            if (selectionEmpty(control)) DestroyCaret();
            return result;
        }
        break;
    case WM_DESTROY:
        RemovePropA(control, kInitialPaint);
        RemovePropA(control, kOldProc);
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        break;
    default:
        break;
    }
    return CallWindowProcA(previous, control, message, wParam, lParam);
}

} // namespace

bool loadRichLabelLibrary() {
    static HMODULE library = LoadLibraryA("RICHED32.DLL");
    return library != nullptr;
}

HWND createRichLabel(HWND parent, int controlId, int x, int y, int width, int height) {
    return CreateWindowExA(0, "RichEdit", "", kRichLabelStyle, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                           GetModuleHandleA(nullptr), nullptr);
}

void prepareRichLabel(HWND dialog, int controlId, const std::string& markup) {
    prepareRichLabel(dialog, controlId, markup, ansiCodePage());
}

void prepareRichLabel(HWND dialog, int controlId, const std::string& markup, unsigned codePage) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) return;
    // A second preparation only replaces the text: subclassing again would
    // store our own procedure as the previous one and loop forever.
    if (!GetPropA(control, kOldProc)) {
        LONG_PTR previous = GetWindowLongPtrA(control, GWLP_WNDPROC);
        SetPropA(control, kOldProc, reinterpret_cast<HANDLE>(previous));
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&richLabelProc));
    }
    SendMessageA(control, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_LINK);
    SendMessageA(control, EM_AUTOURLDETECT, 1, 0);
    // RichEdit takes a text that starts with "{\rtf" as RTF.
    // A copy of the colour table, so that a read-me window's thread never
    // reads a row that the GUI thread is appending.
    std::string rtf = markupToRtf(markup, markupColours(), codePage);
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(rtf.c_str()));
    PostMessageA(control, WM_KILLFOCUS, 0, 0);
}

bool openLinkOnClick(HWND dialog, int controlId, const ENLINK& link) {
    if (link.msg != WM_LBUTTONDOWN) return false;
    HWND control = GetDlgItem(dialog, controlId);
    LONG length = link.chrg.cpMax - link.chrg.cpMin;
    if (!control || length <= 0) return false;
    std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
    TEXTRANGEA range;
    range.chrg = link.chrg;
    range.lpstrText = buffer.data();
    SendMessageA(control, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    std::string text(buffer.data());
    if (linkOpener())
        linkOpener()(text);
    else
        openWithShell(text);
    return true;
}

void setLinkOpener(LinkOpener opener) {
    linkOpener() = std::move(opener);
}

} // namespace tansy
