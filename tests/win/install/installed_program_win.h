// Starting an installed program as a user does and finding its windows: for
// the tests of the assembled installation and of the release packages.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tansy::installtest {

std::vector<HWND> visibleWindowsOf(DWORD processId);

// Starts install + "TansyAPK.exe" (install ends with "\") in its own folder.
bool startInstalledProgram(const std::string& install, PROCESS_INFORMATION& pi);

// The main window once its first-run screen shows its Next button, within
// 60 s; nullptr otherwise (the process ended, or another window came). shown
// receives the captions and texts of the windows it had then.
HWND waitForFirstRunScreen(const PROCESS_INFORMATION& pi, std::string& shown);

// Asks the window to close and waits for the process (ended hard after 10 s).
void closeProgram(HWND main, PROCESS_INFORMATION& pi);

} // namespace tansy::installtest
