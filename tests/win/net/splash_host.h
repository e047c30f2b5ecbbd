// A stand-in for the splash screen in the start-up checks' Wine tests: a
// 640 x 400 window whose picture 1001 shows the "SPLASH" bitmap and carries
// the progress ring, with the English texts of screen 0 selected.
#pragma once

#include "win/ui_test_support.h"

#include <windows.h>

#include <memory>
#include <string>

namespace tansy::test {

class SplashHost {
  public:
    SplashHost();
    ~SplashHost();
    SplashHost(const SplashHost&) = delete;
    SplashHost& operator=(const SplashHost&) = delete;
    HWND window() const { return host_.get(); }
    HWND picture() const { return picture_; }

  private:
    HostWindow host_;
    HWND picture_ = nullptr;
    HFONT font_ = nullptr;
};

// A fresh, empty folder under TEMP (ANSI, ending with "\").
std::string freshFolder(const std::string& name);

std::string narrow(const std::wstring& text);

} // namespace tansy::test
