// ColorTabs: a tab control whose tabs the program paints, each in its own
// text and background colour, with a child dialog page per tab in the same
// background. The host forwards WM_DRAWITEM to DrawItem and WM_NOTIFY to
// Notify while the object is in use. One coloured tab control exists at a
// time: its subclass keeps the previous procedure and the background colour
// for the whole process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tansy {

class ColorTabs {
  public:
    ColorTabs() = default;
    // Puts the tab control's procedure back, destroys the pages and deletes
    // the tabs' brushes.
    ~ColorTabs();
    ColorTabs(const ColorTabs&) = delete;
    ColorTabs& operator=(const ColorTabs&) = delete;

    // Adds the tab control to parent at (x, y), sized (width - 10, height - 20),
    // owner-drawn, with the background colour; returns it.
    HWND Create(HWND parent, int controlId, int x, int y, int width, int height,
                COLORREF selectedText, COLORREF background);
    // Adds a tab with the caption (cut to 49 characters) and returns its page,
    // a child dialog over the tab control's display area in backColour, in
    // which the caller creates the page's controls. Only the first page is
    // visible at first. The page hands WM_COMMAND and WM_NOTIFY of its
    // controls on to the parent.
    HWND AddTab(const std::string& caption, COLORREF textColour, COLORREF backColour);
    // 1 when the notification switched pages, otherwise 0.
    int Notify(HWND parent, const NMHDR* header);
    // 1 when it drew a tab, otherwise 0.
    int DrawItem(HWND parent, int controlId, WPARAM wParam, const DRAWITEMSTRUCT* item);

    HWND control() const { return tabControl_; }
    int tabCount() const { return static_cast<int>(tabs_.size()); }
    HWND page(int index) const;
    std::string caption(int index) const; // as stored

  private:
    struct Tab {
        int index = 0;
        HWND page = nullptr;
        char caption[50] = {};
        COLORREF textColour = 0;
        COLORREF backColour = 0;
        HBRUSH brush = nullptr;
    };
    HWND parent_ = nullptr;
    HWND tabControl_ = nullptr;
    int controlId_ = 0;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    COLORREF selectedText_ = 0;
    std::vector<Tab> tabs_;
};

} // namespace tansy
