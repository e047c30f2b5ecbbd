// Driving the program's windows from a test thread, shared by the wizard,
// details, result and whole-road tests: clicks and key presses, waits (asked
// on the window thread where a screen is being built), the dialogs the
// program opens, and what its lists and trees show.
#pragma once

#include "app_program_run_win.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tansy::apptest {

// Sends a click (or another notification) of control id to the main window.
void command(HWND window, int id, int code = BN_CLICKED);
bool visible(HWND control);
// Waits until pred holds; false after the timeout.
bool waitFor(const std::function<bool()>& pred, DWORD timeout = 30000);
// The same, with pred asked on the window thread between its messages: for
// what a screen shows, since a screen being built creates some controls shown
// and hides them a moment later.
bool waitOnWindow(ProgramRun& run, const std::function<bool()>& pred, DWORD timeout = 30000);

// A visible dialog of the program's thread (or a worker's, owned by the main
// window) other than the main window and skip; null after the timeout.
HWND nextDialog(ProgramRun& run, HWND skip = nullptr, DWORD timeout = 60000);
// Closes a dialog with the command and waits until it is gone.
void pressInDialog(ProgramRun& run, HWND dialog, int id);

// The entries of a list box, in order.
std::vector<std::string> listEntries(HWND list);
// A tree view's nodes by path (names joined by "/").
std::map<std::string, HTREEITEM> treeNodes(HWND tree);
// A space bar press on the node, as a user selecting it and pressing space.
void pressSpaceOn(ProgramRun& run, HWND tree, HTREEITEM node);

} // namespace tansy::apptest
