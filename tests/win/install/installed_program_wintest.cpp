// The assembled installation started for real, as a user starts it: the
// start-up checks find Java, the tools and the base APK they expect, show no
// message, and the first-run screen follows.
#include "win/app_program_run_win.h"
#include "win/device_win_support.h"
#include "win/net/loopback_web.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

namespace tansy {
namespace {

struct ProcessWindows {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<ProcessWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == found->processId && IsWindowVisible(window)) found->windows.push_back(window);
    return TRUE;
}

std::vector<HWND> visibleWindowsOf(DWORD processId) {
    ProcessWindows found{processId, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// Starts the installed program with a temporary folder of its own. Closed
// during its start-up checks, the program ends at once while the command it
// had started (Java's version through cmd) runs on; sharing this process's
// folder, that command's "temp.bat" and "dump.txt" would meet the next test's.
bool startInstalledProgram(const std::string& install, PROCESS_INFORMATION& pi) {
    const std::string ownTemp = wintest::envValue("TEMP") + "\\installed-program";
    CreateDirectoryA(ownTemp.c_str(), nullptr);
    const std::string temp = wintest::envValue("TEMP"), tmp = wintest::envValue("TMP");
    SetEnvironmentVariableA("TEMP", ownTemp.c_str());
    SetEnvironmentVariableA("TMP", ownTemp.c_str());
    std::string commandLine = "\"" + install + "TansyAPK.exe\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    pi = PROCESS_INFORMATION{};
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, install.c_str(), &si, &pi);
    SetEnvironmentVariableA("TEMP", temp.c_str());
    SetEnvironmentVariableA("TMP", tmp.empty() ? nullptr : tmp.c_str());
    return started;
}

TEST(InstalledProgram, StartsThroughTheChecksToTheFirstRunScreen) {
    std::string dir = wintest::envValue("TANSY_INSTALL_DIR");
    ASSERT_FALSE(dir.empty()) << "TANSY_INSTALL_DIR is not set: run these tests through ./dev test";
    const std::string install = wintest::winPath(dir) + "\\";

    // No update server answering on the example addresses: the web server of
    // the start-up check tests must not offer this program an update.
    test::LoopbackWeb::stopIfRunning();
    // A first start: no settings of an earlier run (this is the tests' own prefix).
    char appData[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, appData), S_OK);
    DeleteFileA((std::string(appData) + "\\TansyAPK\\TansyAPK.ini").c_str());
    DeleteFileA((std::string(appData) + "\\TansyAPK.pos").c_str());

    PROCESS_INFORMATION pi;
    ASSERT_TRUE(startInstalledProgram(install, pi));

    // The main window, once its first-run screen has its Next button (1006).
    HWND main = nullptr;
    std::vector<HWND> windows;
    DWORD start = GetTickCount();
    while (!main && GetTickCount() - start < 60000) {
        windows = visibleWindowsOf(pi.dwProcessId);
        for (HWND w : windows)
            if (apptest::textOf(w).rfind("Tansy APK v2016-07-27", 0) == 0 && GetDlgItem(w, 1006))
                main = w;
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    std::string shown;
    for (HWND w : windows)
        shown += " [" + apptest::textOf(w) + ": " + apptest::textOf(GetDlgItem(w, 12300)) + "]";
    ASSERT_NE(main, nullptr) << "no first-run screen; the program showed" << shown;
    EXPECT_EQ(apptest::textOf(GetDlgItem(main, 1001)), "Welcome to Tansy APK");
    // No message box on the way: the main window is the program's only window.
    EXPECT_EQ(visibleWindowsOf(pi.dwProcessId).size(), 1u);
    EXPECT_TRUE(apptest::saveShot(main, "installed_first_run"));

    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(InstalledProgram, ClosedDuringTheSplashEndsAtOnceWithCodeZero) {
    std::string dir = wintest::envValue("TANSY_INSTALL_DIR");
    ASSERT_FALSE(dir.empty()) << "TANSY_INSTALL_DIR is not set: run these tests through ./dev test";
    const std::string install = wintest::winPath(dir) + "\\";
    test::LoopbackWeb::stopIfRunning();

    PROCESS_INFORMATION pi;
    ASSERT_TRUE(startInstalledProgram(install, pi));
    // The splash screen: the main window before its first screen's controls.
    HWND main = nullptr;
    DWORD start = GetTickCount();
    while (!main && GetTickCount() - start < 30000) {
        for (HWND w : visibleWindowsOf(pi.dwProcessId))
            if (apptest::textOf(w).rfind("Tansy APK v2016-07-27", 0) == 0 && GetDlgItem(w, 1001) &&
                !GetDlgItem(w, 1002))
                main = w;
        if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    ASSERT_NE(main, nullptr) << "no splash screen";
    // The checks keep the splash up for two seconds at least: they are running.
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace
} // namespace tansy
