// Runs the whole program in-process for the Windows-side application tests:
// the real start-up sequence and main window, on a GUI thread of its own,
// against a temporary installation folder and local application data folder.
// The test thread drives it with real window messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace tansy::apptest {

// A fresh folder under TEMP, with a trailing "\"; removed with its content.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Installation {
    TempDir install; // holds TansyAPK.exe's place (and lng_test.xml when a test puts it)
    TempDir appData; // the local application data folder
    std::string iniPath() const { return appData.path() + "TansyAPK\\TansyAPK.ini"; }
    std::string positionPath() const { return appData.path() + "TansyAPK.pos"; }
};

class ProgramRun {
  public:
    explicit ProgramRun(const Installation& installation);
    // The program file's place in an assembled installation (its folder,
    // with a trailing "\", holds the real tools), with a local application
    // data folder of the test's own.
    ProgramRun(const std::string& installFolder, const TempDir& appData);
    // Ends the window if it still runs (MsgCloseWindow) and waits for the program.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Waits until the main window shows screen id with control lastId in
    // place; false after the timeout.
    bool waitForScreen(int screen, int lastId, DWORD timeout = 15000);
    HWND window() const;
    HWND control(int id) const;
    DWORD guiThread() const { return guiThreadId_; }
    // Waits for the program to return (after the window ended).
    bool waitForEnd(DWORD timeout = 10000);

  private:
    void start(const std::string& installFolder, const TempDir& appData);
    std::thread thread_;
    DWORD guiThreadId_ = 0;
    volatile bool ended_ = false;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string textOf(HWND window); // ANSI
// Copies the window's screen area to $TANSY_SCREENSHOTS/name.bmp.
bool saveShot(HWND window, const std::string& name);
// Lets the GUI thread handle what is queued (a round trip through it).
void settle(HWND window);
// Runs work on the thread of window (the program's GUI thread) and returns
// when it is done: code that creates controls or timers must run there.
void onGui(HWND window, const std::function<void()>& work);
// Hands f to the program's window thread, to run from its message loop as a
// posted message would; waits until it has started (wait false: f may open a
// modal dialog the test then answers) or ended (wait true).
void runOnWindowThread(ProgramRun& run, std::function<void()>& f, bool wait);
// Runs f on the window's thread, from its message loop, waits for it, then
// lets the window handle what f queued.
void onWindowThread(ProgramRun& run, std::function<void()> f);

} // namespace tansy::apptest
