// Index of the screens of the main window. Each screen has a builder
// (showXxxScreen, which starts with beginScreen) and a command handler
// (onXxxCommand) that receives (control id, notification code) for every
// command while the screen is shown.
#pragma once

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

// Passes a command to the handler of the screen shown; the splash screen
// (and a screen without a handler) ignores it.
void onScreenCommand(int screen, int id, int code);

} // namespace tansy
