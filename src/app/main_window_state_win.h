// The main window's shared state, for the files that make up the window
// (creation and messages, screen controls, language switch). Screens use the
// accessors of main_window_win.h instead.
#pragma once

#include "app/main_window_win.h"

#include <atomic>
#include <map>

namespace tansy {

struct MainWindowState {
    std::atomic<HWND> window{nullptr};
    int currentScreen = kScreenSplash;
    int controlCount = 0;
    std::string clickableIds;
    ProcessHandle workerThread = 0;
    bool recreated = false;
    // Where the window was when the about screen asked for it to be made again.
    bool hasRememberedPosition = false;
    POINT rememberedPosition{0, 0};
    // Text colours of the current screen's labels (black when not listed).
    std::map<int, COLORREF> textColours;
    // The heights the current screen gave its labels; one whose text wraps
    // may grow past it, and goes back to it with a shorter text.
    std::map<int, int> labelHeights;
};

MainWindowState& mainState();

} // namespace tansy
