// Helpers of the Windows-side user-interface tests: a host window that
// records what its controls report, message pumping, finding a modal box of
// the test thread, and screenshots into $TANSY_SCREENSHOTS.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tansy::test {

struct HostEvent {
    UINT message; // WM_COMMAND or WM_NOTIFY
    int id;
    int code;
};

// A visible top-level window of the given client size that records the
// WM_COMMAND and WM_NOTIFY messages it gets. WM_NOTIFY EN_LINK goes to
// openLinkOnClick as a rich label's host must do.
class HostWindow {
  public:
    HostWindow(int width, int height, const wchar_t* title = L"Tansy test");
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND get() const { return window_; }
    std::vector<HostEvent>& events();

  private:
    HWND window_ = nullptr;
};

// Dispatches the thread's messages for the given time.
void pump(DWORD milliseconds);

// The first visible dialog (class "#32770") of the thread, waiting up to
// timeout for it; 0 when none came.
HWND waitForDialog(DWORD threadId, DWORD timeout = 5000);

// The window that has the keyboard focus in the given GUI thread.
HWND focusOf(DWORD threadId);

// Copies the window's screen area (frame included) into
// $TANSY_SCREENSHOTS/name.bmp; false when the variable is not set or the
// copy failed.
bool saveScreenshot(HWND window, const std::string& name);

// A fresh temporary folder path (ANSI, ending with "\").
std::string tempFolder();

std::wstring windowText(HWND window);

} // namespace tansy::test
