#include "ui/colour_tabs_win.h"

#include "ui/gdi_scope_win.h"
#include "platform/wide_text_win.h"

#include <commctrl.h>

#include <cstring>

namespace tansy {
namespace {

// The one coloured tab control's previous procedure and background.
WNDPROC gPreviousProc = nullptr;
COLORREF gBackground = RGB(255, 255, 255);

LRESULT CALLBACK tabProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(tab, &client);
        HBRUSH brush = CreateSolidBrush(gBackground);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    return CallWindowProcW(gPreviousProc, tab, message, wParam, lParam);
}

// A page: its background is its tab's brush (DWLP_USER); what its controls
// report goes on to the host, which handles the screen's commands and links.
INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        return FALSE;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(page, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 reinterpret_cast<HBRUSH>(GetWindowLongPtrW(page, DWLP_USER)));
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return static_cast<INT_PTR>(GetWindowLongPtrW(page, DWLP_USER));
    case WM_COMMAND:
    case WM_NOTIFY: {
        LRESULT result = SendMessageW(GetParent(page), message, wParam, lParam);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct alignas(4) PageTemplate {
    DLGTEMPLATE header;
    WORD menu = 0, windowClass = 0, title = 0;
};

} // namespace

ColorTabs::~ColorTabs() {
    if (tabControl_ && IsWindow(tabControl_) && gPreviousProc) {
        SetWindowLongPtrW(tabControl_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPreviousProc));
    }
    for (Tab& t : tabs_) {
        if (t.page && IsWindow(t.page)) DestroyWindow(t.page);
        if (t.brush) DeleteObject(t.brush);
    }
}

HWND ColorTabs::Create(HWND parent, int controlId, int x, int y, int width, int height,
                       COLORREF selectedText, COLORREF background) {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)registered;
    parent_ = parent;
    controlId_ = controlId;
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    selectedText_ = selectedText;
    // WS_CLIPSIBLINGS keeps the tab control from painting over its pages.
    tabControl_ = CreateWindowExW(0, WC_TABCONTROLW, L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                                      TCS_OWNERDRAWFIXED | TCS_TOOLTIPS | TCS_FOCUSONBUTTONDOWN,
                                  x, y, width - 10, height - 20, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                  GetModuleHandleW(nullptr), nullptr);
    gBackground = background;
    gPreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tabControl_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&tabProc)));
    return tabControl_;
}

HWND ColorTabs::AddTab(const std::string& caption, COLORREF textColour, COLORREF backColour) {
    Tab tab;
    tab.index = static_cast<int>(tabs_.size());
    caption.copy(tab.caption, sizeof tab.caption - 1); // the array is zeroed: terminated
    tab.textColour = textColour;
    tab.backColour = backColour;
    tab.brush = CreateSolidBrush(backColour);

    std::wstring text = toWide(" " + std::string(tab.caption) + " ");
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tabControl_, TCM_INSERTITEMW, static_cast<WPARAM>(tab.index),
                 reinterpret_cast<LPARAM>(&item));

    // The page covers the display area, in the parent's coordinates.
    RECT area;
    GetClientRect(tabControl_, &area);
    SendMessageW(tabControl_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    MapWindowPoints(tabControl_, parent_, reinterpret_cast<POINT*>(&area), 2);

    PageTemplate tpl{};
    tpl.header.style = WS_CHILD | DS_CONTROL | (tab.index == 0 ? WS_VISIBLE : 0);
    tab.page = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &tpl.header, parent_, pageProc,
                                          reinterpret_cast<LPARAM>(tab.brush));
    SetWindowPos(tab.page, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOACTIVATE);
    tabs_.push_back(tab);
    return tab.page;
}

int ColorTabs::Notify(HWND, const NMHDR* header) {
    if (!header || header->hwndFrom != tabControl_) return 0;
    int selected = static_cast<int>(SendMessageW(tabControl_, TCM_GETCURSEL, 0, 0));
    if (selected < 0 || selected >= tabCount()) return 0;
    HWND shown = tabs_[static_cast<size_t>(selected)].page;
    if (header->code == TCN_SELCHANGING) {
        ShowWindow(shown, SW_HIDE);
    } else if (header->code == TCN_SELCHANGE) {
        ShowWindow(shown, SW_SHOW);
        InvalidateRect(shown, nullptr, TRUE);
        return 1;
    }
    return 0;
}

int ColorTabs::DrawItem(HWND, int controlId, WPARAM, const DRAWITEMSTRUCT* item) {
    if (controlId != controlId_ || !item) return 0;
    int index = static_cast<int>(item->itemID);
    if (index < 0 || index >= tabCount()) return 0;
    const Tab& tab = tabs_[static_cast<size_t>(index)];
    RECT r = item->rcItem;
    int frame = GetSystemMetrics(SM_CXFRAME);
    r.left += frame;
    r.right -= frame;
    FillRect(item->hDC, &r, tab.brush);
    r.top += 3;
    COLORREF colour = tab.textColour;
    if (item->itemState == ODS_SELECTED) {
        r.top += 4;
        colour = selectedText_;
    }
    SetTextColor(item->hDC, colour);
    SetBkColor(item->hDC, tab.backColour);
    wchar_t text[50] = {};
    TCITEMW read{};
    read.mask = TCIF_TEXT;
    read.pszText = text;
    read.cchTextMax = 50;
    SendMessageW(tabControl_, TCM_GETITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&read));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(tabControl_, WM_GETFONT, 0, 0));
    ScopedSelect select(item->hDC,
                        font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(item->hDC, read.pszText, -1, &r, DT_SINGLELINE | DT_CENTER);
    return 1;
}

HWND ColorTabs::page(int index) const {
    return index >= 0 && index < tabCount() ? tabs_[static_cast<size_t>(index)].page : nullptr;
}

std::string ColorTabs::caption(int index) const {
    return index >= 0 && index < tabCount() ? tabs_[static_cast<size_t>(index)].caption
                                            : std::string();
}

} // namespace tansy
