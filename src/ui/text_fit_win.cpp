#include "ui/text_fit_win.h"

#include "ui/gdi_scope_win.h"

#include <algorithm>

namespace tansy {

int wrappedTextHeight(HWND window, HFONT font, const std::wstring& text, int width) {
    WindowDC dc(window);
    ScopedSelect select(dc.get(), font);
    RECT r{0, 0, width, 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    return r.bottom - r.top;
}

int fontLineHeight(HWND window, HFONT font) {
    WindowDC dc(window);
    ScopedSelect select(dc.get(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    return metrics.tmHeight;
}

void fitWrappingLabel(HWND label, int designedHeight) {
    const LONG_PTR style = GetWindowLongPtrW(label, GWL_STYLE);
    if ((style & SS_TYPEMASK) != SS_LEFT || (style & SS_ELLIPSISMASK)) return;
    RECT r;
    if (!GetWindowRect(label, &r)) return;
    MapWindowPoints(nullptr, GetParent(label), reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right - r.left;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    const int length = GetWindowTextLengthW(label);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(label, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));

    const int needed = wrappedTextHeight(label, font, text, width);
    const int height =
        needed > fontLineHeight(label, font) ? std::max(designedHeight, needed) : designedHeight;
    if (height != r.bottom - r.top)
        SetWindowPos(label, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace tansy
