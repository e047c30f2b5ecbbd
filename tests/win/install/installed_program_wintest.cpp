// The assembled installation started for real, as a user starts it: the
// start-up checks find Java, the tools and the base APK they expect, show no
// message, and the first-run screen follows.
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

} // namespace
} // namespace tansy
