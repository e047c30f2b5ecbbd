// What the shell asks of the screens: the screen it shows after the splash
// (or when the window is made again), the routing of commands and of the
// workers' messages to the screen shown, the projects screen's tiles under
// the mouse, and the relabelling after a language change. The shell declares
// them here and the screens define them (src/screens/), so the shell
// includes nothing of the screens; screens/screens_win.h, the screens' own
// index, includes this header.
#pragma once

#include <windows.h>

#include <shellapi.h>

namespace tansy {

//--- screens the shell shows
// Screen 1, first run (first_run_win.cpp): after the splash without a home directory.
void showFirstRunScreen();
// Screen 2, projects (projects_win.cpp): after the splash, and in a window made again.
void showProjectsScreen();
// Screen 4, program and resources (selection_win.cpp): when the USB transfer
// animation on the connection screen has drained.
void showSelectionScreen();

//--- commands and messages, routed to the screen shown
// Passes a command to the handler of the screen shown; the splash screen
// (and a screen without a handler) ignores it.
void onScreenCommand(int screen, int id, int code);
// Screen 2's handler, also for the tiles' right click (code 2) and the name
// marquee (1423 puts it back, 1424 moves it one step).
void onProjectsCommand(int id, int code);
// Number of project tiles shown (0 to 17).
int projectTileCount();
// True when project tile n (1-based) holds a name wider than its tile.
bool projectTileScrolls(int n);
// A drop on the main window while the app details screen is shown.
void onDetailsFilesDropped(HDROP drop);
// MsgBuildDone, MsgInstallStarted, MsgInstallFinished, and MsgBusyStarted
// while screen 8 is shown; false for any other message.
bool onResultMessage(UINT message, WPARAM wParam);
// The reports of the workers of screens 3 to 5 (or a notification of the
// selection tree); false for any other message.
bool onWizardMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
// While screen 9 is shown: WM_DRAWITEM and WM_NOTIFY for the coloured tabs
// and link notifications for the rich labels; true when handled (result in
// *result).
bool onAboutMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

//--- after a language change (relabel_screen_win.cpp)
// Re-applies the current screen's labels in the language just chosen.
void relabelScreen();

} // namespace tansy
