// Index of the screens of the main window. Each screen has a builder
// (showXxxScreen, which starts with beginScreen) and a command handler
// (onXxxCommand) that receives (control id, notification code) for every
// command while the screen is shown.
#pragma once

#include <windows.h>

#include <shellapi.h>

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

//--- screen 6: app details (details_win.cpp)
// 1001 title, 1003 name, 1005 version (digits and single dots), 1007 Change
// icon, 1008 Default, 1009 advanced settings next, 1010 Previous, 1011 Next,
// 1012 red message line, 1013 the icon (clickable). Accepts dropped files
// while shown.
void showDetailsScreen();
void onDetailsCommand(int id, int code);
// A drop on the main window while the app details screen is shown.
void onDetailsFilesDropped(HDROP drop);

//--- screen 7: advanced settings (advanced_win.cpp)
// 1003 app folder, 1005 package, 1007 version code, 1009 console title, 1011
// input prompt, 1013 certificate choice, 1014 hardware acceleration, 1016 and
// 1017 storage folders, 1018 auto-start, 1019 to 1022 the dialogs, 1023
// Previous, 1024 Next, 1025 encrypt sources.
void showAdvancedScreen();
void onAdvancedCommand(int id, int code);
// After a language change: the certificate choice list in the new language.
void relabelAdvancedCertificates();

//--- screens built elsewhere, reached from screens 6 and 7
void showSelectionScreen();
void showResultScreen();

// Passes a command to the handler of the screen shown; the splash screen
// (and a screen without a handler) ignores it.
void onScreenCommand(int screen, int id, int code);

} // namespace tansy
