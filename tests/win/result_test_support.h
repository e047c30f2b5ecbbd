// Shared by the build result and whole-road tests: the program's message
// boxes read and answered, the result pictures and the builder's working
// folders.
#pragma once

#include "app_program_run_win.h"
#include "window_driving_win.h"

#include <windows.h>

#include <functional>
#include <string>

namespace tansy::apptest {

// The program's message box as the user sees it: its title and text
// (lines separated by CR).
struct BoxSeen {
    bool shown = false;
    std::string title;
    std::string text;
};
// Waits for a message box, keeps a screenshot (when a name is given), then
// presses its button n (1-based; 0 closes it without a button).
BoxSeen waitForBox(ProgramRun& run, DWORD timeout, const std::string& screenshot = {},
                   int button = 0);
// Posts a click of control id and reads the message box it opens (keeping
// a screenshot when a name is given), then closes it.
BoxSeen pressAndReadBox(ProgramRun& run, int id, const std::string& screenshot = {});

// True when the picture shows the bitmap resource at (x, y) at its own size.
bool pictureShows(HWND picture, const char* resource, int x, int y);
inline bool isSuccessPicture(HWND picture) {
    return pictureShows(picture, "APKOK", 250, 0);
}
inline bool isFailurePicture(HWND picture) {
    return pictureShows(picture, "APKKO", 250, 0);
}

// Folders in TEMP named as the builder names its working folder, for this
// minute and the next (a build started now finds one); removed at the end.
class TempFolderOfThisMinute {
  public:
    TempFolderOfThisMinute();
    ~TempFolderOfThisMinute();
    TempFolderOfThisMinute(const TempFolderOfThisMinute&) = delete;
    TempFolderOfThisMinute& operator=(const TempFolderOfThisMinute&) = delete;

  private:
    std::string folders_[2];
};

} // namespace tansy::apptest
