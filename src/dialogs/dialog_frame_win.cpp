/*
 * Builds modal dialogs from an empty in-memory template. runModalDialog passes frameProc a
 * FrameStart; on WM_INITDIALOG, frameProc sets the title and sizes the window for the requested
 * client area. It then installs the caller's procedure and forwards WM_INITDIALOG with the
 * caller's param. That procedure creates its controls in pixels with addDialogControl, using
 * advancedLabel for translated labels, setDialogIcon for the title-bar icon and dialogItemText to
 * read ANSI text back.
 */
#include "dialogs/dialog_frame_win.h"

#include "language/language.h"
#include "platform/wide_text_win.h"

#include <vector>

namespace tansy {
namespace {

// Lives on runModalDialog's stack for the whole modal call, so frameProc can still read it when
// WM_INITDIALOG arrives.
struct FrameStart {
    DLGPROC proc;
    LPARAM param;
    std::wstring title;
    int width, height;
};

// Sizes and titles the dialog, then hands WM_INITDIALOG to the dialog's own
// procedure, which takes over the window from there on.
INT_PTR CALLBACK frameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_INITDIALOG get the default dialog handling.
    if (message != WM_INITDIALOG) return FALSE;
    auto* start = reinterpret_cast<FrameStart*>(lParam);
    SetWindowTextW(dialog, start->title.c_str());
    // AdjustWindowRectEx grows the client rectangle by the caption and borders of the dialog's
    // actual styles, so the client area ends up exactly width by height pixels.
    RECT r{0, 0, start->width, start->height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After this swap every later message goes straight to the caller's procedure, and frameProc
    // is never called again.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(start->proc));
    return start->proc(dialog, WM_INITDIALOG, wParam, start->param);
}

} // namespace

INT_PTR runModalDialog(HWND parent, const std::string& title, int width, int height, DLGPROC proc,
                       LPARAM param) {
    // A DLGTEMPLATE is 18 bytes, and three zero WORDs (no menu, default class, empty title) make
    // 24; 24 / 4 + 1 gives 7 zeroed DWORDs, so the buffer is DWORD-aligned. The template has zero
    // controls and zero size, which frameProc corrects.
    std::vector<DWORD> storage((sizeof(DLGTEMPLATE) + 3 * sizeof(WORD)) / sizeof(DWORD) + 1, 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(storage.data());
    head->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    FrameStart start{proc, param, toWide(title), width, height};
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), head, parent, frameProc,
                                             reinterpret_cast<LPARAM>(&start));
    // DialogBoxIndirectParamW returns -1 on failure; mapping that to 0 lets callers treat it like
    // a cancel.
    return result < 0 ? 0 : result;
}

HWND addDialogControl(HWND dialog, const wchar_t* windowClass, const std::string& text, DWORD style,
                      int x, int y, int width, int height, int id, HFONT font) {
    HWND control =
        CreateWindowExW(0, windowClass, toWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                        width, height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    // A null font falls back to the stock default GUI font, which is never deleted. WS_CHILD and
    // WS_VISIBLE are always added, and the control id travels in the HMENU argument.
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

std::string advancedLabel(int n, const char* builtIn) {
    std::string text = labelTextIn(screenTextIn(languagePack().languageText, 7), n);
    // An empty looked-up text falls back to builtIn, so every dialog shows a label even without a
    // language file.
    return text.empty() ? std::string(builtIn) : text;
}

void setDialogIcon(HWND dialog) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    // Loads the icon at the system's large and small sizes; LR_SHARED images stay owned by the
    // system, and a size that fails to load is skipped.
    for (int kind : {ICON_BIG, ICON_SMALL}) {
        const int px = GetSystemMetrics(kind == ICON_BIG ? SM_CXICON : SM_CXSMICON);
        HANDLE icon = LoadImageW(self, L"AICO", IMAGE_ICON, px, px, LR_SHARED);
        if (icon)
            SendMessageW(dialog, WM_SETICON, static_cast<WPARAM>(kind),
                         reinterpret_cast<LPARAM>(icon));
    }
}

std::string dialogItemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int n = GetWindowTextLengthW(control);
    // One extra character holds the terminator that GetWindowTextW writes; the resize then drops
    // it.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(control, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    // wchar_t is 16 bits on Windows, so the wide text copies unit for unit into a u16string for
    // the ANSI conversion.
    return utf16ToAnsi(std::u16string(text.begin(), text.end()));
}

} // namespace tansy
