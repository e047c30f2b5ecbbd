// The one main window of the program: a fixed 640 x 400 dialog-style window
// that shows one screen at a time. It owns what every screen shares: the
// fonts, the screen switch (beginScreen and the control ids 1001 upward), the
// language button (control 1000), the cursors, the single worker thread and
// the numbered messages the workers post to it.
#pragma once

#include "device/command_runner.h"
#include "language/screen_ids.h"
#include "ui/main_fonts_win.h"

#include <windows.h>

#include <string>

namespace tansy {

constexpr int kLanguageButtonId = 1000;
constexpr int kMainClientWidth = 640;
constexpr int kMainClientHeight = 400;

// Creates the window (hidden, white, the three fonts, the icon; "titleBlue"
// the first time), runs it and the windows made again after the about
// screen, and returns when the last one has ended; the fonts go with each.
void createMainWindow(const std::string& caption, int width, int height);

HWND mainWindow();
// Makes the three fonts (ui/main_fonts_win.h) again for the current font
// size offset.
void rebuildMainFonts();

int currentScreen();
// Number of controls the current screen created (ids 1001 to 1000 + count).
int controlCount();
// "<id>" tokens of the controls that show the hand cursor.
std::string& clickableIds();
// The one background worker's handle (0 when none).
ProcessHandle& workerThread();
// Set while the window is created again after the about screen.
bool& mainWindowRecreated();
// Leaving the about screen: the window is made again at the same place,
// directly on the projects screen with the language button; the splash
// screen and the start-up checks do not run again. Once the new window is up
// the old one is hidden, and it ends with everything it owned when the
// message loop gets to it. Called on the window's thread; returns at once.
void recreateMainWindow();

// The prologue of every screen builder: the screen's number, the previous
// worker's handle released, a redraw posted, the previous screen's controls
// destroyed, no clickable ids, and the screen's texts selected.
void beginScreen(int id);

// Which showing of a screen is on: a number that every beginScreen moves on.
// A worker remembers the one that started it; once the number differs, the
// worker's screen was left and what it found is no longer wanted. Read from
// any thread.
unsigned screenShowing();
// Moves the number on without a new screen: before a screen empties what its
// worker could still fill, so that the worker no longer fills it.
void endScreenShowing();

// Controls of the current screen, created in the order that gives their ids
// (1000 + the new controlCount). Texts are ANSI. Labels are drawn in
// textColour on white.
HWND addLabel(const std::string& text, int x, int y, int width, int height, HFONT font,
              COLORREF textColour = RGB(0, 0, 0), DWORD extraStyle = 0);
HWND addButton(const std::string& text, int x, int y, int width, int height, HFONT font,
               DWORD extraStyle = 0);
// A control of another class (list box, drop-down list, tree view), without text.
HWND addClassControl(const wchar_t* windowClass, DWORD style, DWORD exStyle, int x, int y,
                     int width, int height, HFONT font);
// A picture control (the uikit's) covering the rectangle.
HWND addPicture(int x, int y, int width, int height, DWORD extraStyle = 0);
// Puts a new label in the place of control id, keeping its id.
HWND replaceLabel(int id, const std::string& text, int x, int y, int width, int height, HFONT font,
                  COLORREF textColour, DWORD extraStyle = 0);
// Takes the next control id for a control the screen creates itself
// (destroyed with the screen like the others).
int reserveControlId();
// Adds "<id>" to clickableIds unless it is there already.
void markClickable(int id);

void setControlText(int id, const std::string& text);
std::string controlText(int id);

// Releases the previous worker's handle and runs proc(argument) on a new
// thread with a 1 MB stack; the thread reports only by posting messages.
// False when the thread could not be created (proc then never runs).
bool startWorker(unsigned(__stdcall* proc)(void*), void* argument = nullptr);
// True while a worker started by startWorker has not finished, even one
// whose window has ended (the close button does not wait for it).
bool workersRunning();

} // namespace tansy
