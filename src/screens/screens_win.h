// Index of the screens of the main window. Each screen has a builder
// (showXxxScreen, which starts with beginScreen) and a command handler
// (onXxxCommand) that receives (control id, notification code) for every
// command while the screen is shown. What the shell calls of them is
// declared in the shell's app/screen_routes_win.h, included here and named
// under each screen.
#pragma once

#include "app/screen_routes_win.h"
#include "project/app_details.h"

#include <windows.h>

#include <string>
#include <vector>
#include <shellapi.h>

namespace tansy {

//--- screen 1: first run, choose the home directory (first_run_win.cpp)
// 1001 title, 1002 explanation, 1003 Select, 1004 the folder (clickable once
// chosen), 1005 donation hint, 1006 Next (disabled until a folder is chosen)
// (showFirstRunScreen: app/screen_routes_win.h)
void onFirstRunCommand(int id, int code);
// 1 when a file can be created in the home directory; otherwise tells the
// user and returns 0.
int checkHomeWritable();

//--- screen 2: projects (projects_win.cpp)
// 1001 new-project tile, 1002-1018 project or empty tiles, 1019-1035 their
// delete crosses, 1036 "Home directory:", 1037 the home directory (opens it),
// 1038 Change, 1039 font smaller, 1040 font larger, 1041 donation link,
// 1042 About. Codes: 0 click, 1 double click, 2 right click; on a tile 1423
// puts the name marquee back and 1424 moves it one step.
// (showProjectsScreen, onProjectsCommand, projectTileCount, projectTileScrolls:
// app/screen_routes_win.h)
// Redraws the tiles that show language texts (the new-project tile and the
// empty tiles), gives the project menu its captions and lays the home line
// out again; after a language change.
void relabelProjectsScreen();

// What the build-result screen does when it opens, set by the projects
// screen (0 whenever it is built).
enum BuildAction : int {
    kBuildWizard = 0,     // new project or modify: build, Previous leads to the details
    kBuildFromMenu = 1,   // build from the project menu
    kInstallOverWifi = 2, // install over WiFi
    kInstallOverUsb = 3,  // install over USB
};
int& buildAction();

//--- screen 3: connection (connection_win.cpp)
void showConnectionScreen();
// The files found in a folder of the computer (home-relative paths).
std::vector<std::string>& localFiles();
// True when the files of that connection kind (1 computer folder: the local
// files; otherwise the device's) have been listed.
bool sourcesListed(int connectionKind);

//--- screen 8: build result (result_win.cpp)
// 1001 picture, 1002 status, 1003 Previous, 1004 install over WiFi (after a
// failure: the error message), 1005 install over USB (the verbose rebuild),
// 1006 the APK's folder (the builder's folder), 1007 convert another, 1008
// Leave. Builds (buildAction 0 or 1) or installs (2 WiFi, 3 USB) at once.
// (onResultMessage: app/screen_routes_win.h)
void showBuildResult();
void onResultCommand(int id, int code);
// What screen 8 shows (a ResultShown value of screens/relabel.h).
int resultShown();

//--- screen 9: about (about_win.cpp)
// 1001 the coloured tabs, 1002 Back; on the pages 1010 the donation picture,
// 1011 the author's note, 1020 changelog, 1030 thanks, 1040 components,
// 1050 licence. (onAboutMessage: app/screen_routes_win.h)
void showAboutScreen();
void onAboutCommand(int id, int code);
// The about screen's tabs while it is shown (0 otherwise).
class ColorTabs* aboutTabs();

//--- the read-me window (readme_win.cpp)
// Opens the help for the current connection kind in a window of its own,
// run by a thread of its own; returns at once.
void showReadMe();
// The read-me's title and markup text for a connection kind, as the window
// shows them.
struct ReadMeText {
    std::string title;
    std::string markup;
};
ReadMeText readMeText(int connectionKind);

//--- screen 3: connection (connection_win.cpp)
// 1001 scene, 1002 status, 1003 no device, 1004 no interpreter, 1005
// Previous, 1006 Retry, 1007 Next (never enabled), 1008 connection kind,
// 1009 read me. Starts the worker that gathers the current kind's file list.
void showConnectionScreen();
void onConnectionCommand(int id, int code);

//--- screen 4: main program and resources (selection_win.cpp)
// 1001 scene, 1002 instruction, 1003 no main program, 1004 candidates, 1005
// tree, 1006 count, 1007 Previous, 1008 Refresh, 1009 Next, 1010 connection
// kind, 1011 read me. (showSelectionScreen: app/screen_routes_win.h)
void onSelectionCommand(int id, int code);

//--- screen 5: copy from the device (copy_win.cpp)
// 1001 scene, 1002 status, 1003 unplugged, 1004 Previous, 1005 Retry, 1006
// connection kind, 1007 read me. Starts the copy worker.
void showCopyScreen();
void onCopyCommand(int id, int code);

//--- reports of the workers of screens 3 to 5 (wizard_reactions_win.cpp)
// (onWizardMessage: app/screen_routes_win.h)
// After a language change: what relabelling by label number cannot do (the
// connection kind lists, the selection count).
void relabelWizardScreen(int screen);

//--- entry points of windows built elsewhere (pending_win.cpp)
// The read-me window of a help text of the language file (201, 211, 221).
void openReadMeWindow(int helpScreen);

//--- screen 6: app details (details_win.cpp)
// 1001 title, 1003 name, 1005 version (digits and single dots), 1007 Change
// icon, 1008 Default, 1009 advanced settings next, 1010 Previous, 1011 Next,
// 1012 red message line, 1013 the icon (clickable). Accepts dropped files
// while shown. (onDetailsFilesDropped: app/screen_routes_win.h)
void showDetailsScreen();
void onDetailsCommand(int id, int code);

//--- screen 7: advanced settings (advanced_win.cpp)
// 1003 app folder, 1005 package, 1007 version code, 1009 console title, 1011
// input prompt, 1013 certificate choice, 1014 hardware acceleration, 1016 and
// 1017 storage folders, 1018 auto-start, 1019 to 1022 the dialogs, 1023
// Previous, 1024 Next, 1025 encrypt sources.
void showAdvancedScreen();
void onAdvancedCommand(int id, int code);
// After a language change: the certificate choice list in the new language.
void relabelAdvancedCertificates();
// Tells the user, in a message box, what to change of the app folder,
// package name or version code that the builder would refuse (Next of the
// details and advanced screens).
void tellIdentityProblem(const IdentityProblem& problem);

// (onScreenCommand, the routing table of screens_win.cpp, and relabelScreen,
// relabel_screen_win.cpp: app/screen_routes_win.h)

} // namespace tansy
