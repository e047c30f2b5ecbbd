// Index of the screens of the main window. Each screen has a builder
// (showXxxScreen, which starts with beginScreen) and a command handler
// (onXxxCommand) that receives (control id, notification code) for every
// command while the screen is shown.
#pragma once

#include <windows.h>

namespace tansy {

//--- screen 1: first run, choose the home directory (first_run_win.cpp)
// 1001 title, 1002 explanation, 1003 Select, 1004 the folder (clickable once
// chosen), 1005 donation hint, 1006 Next (disabled until a folder is chosen)
void showFirstRunScreen();
void onFirstRunCommand(int id, int code);
// 1 when a file can be created in the home directory; otherwise tells the
// user and returns 0.
int checkHomeWritable();

//--- screen 2: projects (projects_win.cpp)
void showProjectsScreen();
void onProjectsCommand(int id, int code);

//--- screen 3: connection (connection_win.cpp)
// 1001 scene, 1002 status, 1003 no device, 1004 no interpreter, 1005
// Previous, 1006 Retry, 1007 Next (never enabled), 1008 connection kind,
// 1009 read me. Starts the worker that gathers the current kind's file list.
void showConnectionScreen();
void onConnectionCommand(int id, int code);

//--- screen 4: main program and resources (selection_win.cpp)
// 1001 scene, 1002 instruction, 1003 no main program, 1004 candidates, 1005
// tree, 1006 count, 1007 Previous, 1008 Refresh, 1009 Next, 1010 connection
// kind, 1011 read me.
void showSelectionScreen();
void onSelectionCommand(int id, int code);

//--- screen 5: copy from the device (copy_win.cpp)
// 1001 scene, 1002 status, 1003 unplugged, 1004 Previous, 1005 Retry, 1006
// connection kind, 1007 read me. Starts the copy worker.
void showCopyScreen();
void onCopyCommand(int id, int code);

//--- reports of the workers of screens 3 to 5 (wizard_reactions_win.cpp)
// Handles the message when it is one of theirs (or a notification of the
// selection tree); false otherwise.
bool onWizardMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
// After a language change: what relabelling by label number cannot do (the
// connection kind lists, the selection count).
void relabelWizardScreen(int screen);

//--- entry points of screens and windows built elsewhere (pending_win.cpp)
// The app details screen (6).
void showDetailsScreen();
// The read-me window of a help text of the language file (201, 211, 221).
void openReadMeWindow(int helpScreen);

// Passes a command to the handler of the screen shown; the splash screen
// (and a screen without a handler) ignores it.
void onScreenCommand(int screen, int id, int code);

} // namespace tansy
