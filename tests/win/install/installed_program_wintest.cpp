// The assembled installation started for real, as a user starts it: the
// start-up checks find the files and the base APK they expect, show no
// message, and the first-run screen follows; without any Java as well.
#include "win/app_program_run_win.h"
#include "win/install/installed_program_win.h"
#include "win/device_win_support.h"
#include "win/net/loopback_web.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

namespace tansy {
namespace {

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
    ASSERT_TRUE(installtest::startInstalledProgram(install, pi));

    // The main window, once its first-run screen has its Next button (1006).
    std::string shown;
    HWND main = installtest::waitForFirstRunScreen(pi, shown);
    ASSERT_NE(main, nullptr) << "no first-run screen; the program showed" << shown;
    EXPECT_EQ(apptest::textOf(main).rfind("Tansy APK v2016-07-27", 0), 0u) << apptest::textOf(main);
    EXPECT_EQ(apptest::textOf(GetDlgItem(main, 1001)), "Welcome to Tansy APK");
    // No message box on the way: the main window is the program's only window.
    EXPECT_EQ(installtest::visibleWindowsOf(pi.dwProcessId).size(), 1u);
    EXPECT_TRUE(apptest::saveShot(main, "installed_first_run"));

    installtest::closeProgram(main, pi);
}

TEST(InstalledProgram, ClosedDuringTheSplashEndsAtOnceWithCodeZero) {
    std::string dir = wintest::envValue("TANSY_INSTALL_DIR");
    ASSERT_FALSE(dir.empty()) << "TANSY_INSTALL_DIR is not set: run these tests through ./dev test";
    const std::string install = wintest::winPath(dir) + "\\";
    test::LoopbackWeb::stopIfRunning();

    PROCESS_INFORMATION pi;
    ASSERT_TRUE(installtest::startInstalledProgram(install, pi));
    // The splash screen: the main window before its first screen's controls.
    HWND main = nullptr;
    DWORD start = GetTickCount();
    while (!main && GetTickCount() - start < 30000) {
        for (HWND w : installtest::visibleWindowsOf(pi.dwProcessId))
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

// Nothing ordinary needs Java: with no java.exe in the Windows folder (where
// the test prefix keeps its bridge) nor anywhere on PATH, the installed
// program goes through its checks without a word to the projects screen.
TEST(InstalledProgram, StartsWithoutJavaToTheProjectsScreen) {
    std::string dir = wintest::envValue("TANSY_INSTALL_DIR");
    ASSERT_FALSE(dir.empty()) << "TANSY_INSTALL_DIR is not set: run these tests through ./dev test";
    const std::string install = wintest::winPath(dir) + "\\";
    test::LoopbackWeb::stopIfRunning();

    char windowsFolder[MAX_PATH];
    GetWindowsDirectoryA(windowsFolder, MAX_PATH);
    const std::string java = std::string(windowsFolder) + "\\java.exe", hidden = java + ".hidden";
    const bool moved = wintest::fileExists(java) && MoveFileA(java.c_str(), hidden.c_str());
    char found[MAX_PATH];
    const bool javaLeft = SearchPathA(nullptr, "java.exe", nullptr, MAX_PATH, found, nullptr) != 0;

    // A home directory already chosen: the projects screen comes next.
    char appData[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, appData), S_OK);
    const std::string settings = std::string(appData) + "\\TansyAPK\\";
    CreateDirectoryA(settings.c_str(), nullptr);
    wintest::ScratchFolder home("no java home");
    const std::string ini = "[Config]\r\napk_folder=" + home.path() + "\r\n";
    HANDLE f = CreateFileA((settings + "TansyAPK.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, ini.data(), static_cast<DWORD>(ini.size()), &written, nullptr);
    CloseHandle(f);

    PROCESS_INFORMATION pi;
    const bool started = !javaLeft && installtest::startInstalledProgram(install, pi);
    HWND main = nullptr;
    std::vector<HWND> windows;
    DWORD start = GetTickCount();
    while (started && !main && GetTickCount() - start < 60000) {
        windows = installtest::visibleWindowsOf(pi.dwProcessId);
        for (HWND w : windows)
            if (apptest::textOf(w).rfind("Tansy APK v2016-07-27", 0) == 0 && GetDlgItem(w, 1042))
                main = w; // the projects screen's About button
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    std::string shown;
    for (HWND w : windows)
        shown += " [" + apptest::textOf(w) + ": " + apptest::textOf(GetDlgItem(w, 12300)) + "]";
    if (main) {
        EXPECT_EQ(installtest::visibleWindowsOf(pi.dwProcessId).size(), 1u) << "no message on the way";
        EXPECT_TRUE(apptest::saveShot(main, "installed_projects_without_java"));
        PostMessageW(main, WM_CLOSE, 0, 0);
    }
    if (started) {
        if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    if (moved) MoveFileA(hidden.c_str(), java.c_str());
    DeleteFileA((settings + "TansyAPK.ini").c_str());
    ASSERT_FALSE(javaLeft) << "a java.exe is still on PATH: " << found;
    EXPECT_NE(main, nullptr) << "no projects screen; the program showed" << shown;
}

} // namespace
} // namespace tansy
