// Leaving the about screen makes the main window again: at the same place,
// straight on the projects screen, with the language button, and without a
// second splash screen or start-up check.
#include "app_program_run_win.h"

#include "app/main_window_win.h"
#include "common/messages.h"
#include "app/startup_checks_win.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tansy::apptest {
namespace {

// The about screen asks for the re-creation from a command handler on the
// window's thread; the test gets onto that thread with a message hook and a
// message of its own.
const UINT kRecreateRequest = RegisterWindowMessageW(L"TansyTestRecreateMainWindow");
HHOOK gHook = nullptr;

LRESULT CALLBACK recreateHook(int code, WPARAM removed, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == kRecreateRequest) {
        msg->message = WM_NULL;
        UnhookWindowsHookEx(gHook);
        gHook = nullptr;
        recreateMainWindow();
        return 0;
    }
    return CallNextHookEx(gHook, code, removed, lParam);
}

TEST(AppRecreate, NewWindowOpensOnTheProjectsScreenAtTheSamePlace) {
    Installation inst;
    CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
    writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + inst.install.path() + "\r\n");
    static std::atomic<int> checksRun{0};
    checksRun = 0;
    setEnvironmentChecks([](long long&) {
        ++checksRun;
        return true;
    });
    {
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        HWND first = run.window();
        SetWindowPos(first, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        settle(first);

        gHook = SetWindowsHookExW(WH_GETMESSAGE, recreateHook, nullptr, run.guiThread());
        ASSERT_NE(gHook, nullptr);
        PostMessageW(first, kRecreateRequest, 0, 0);

        DWORD start = GetTickCount();
        while ((run.window() == first || !run.window()) && GetTickCount() - start < 10000)
            Sleep(20);
        HWND second = run.window();
        ASSERT_NE(second, first);
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        // The old window ends when the new one's loop handles the posted
        // close, which may come after the messages the test sent.
        start = GetTickCount();
        while (IsWindowVisible(first) && GetTickCount() - start < 5000)
            Sleep(20);
        EXPECT_FALSE(IsWindowVisible(first)) << "the old window has ended";
        RECT r;
        GetWindowRect(second, &r);
        EXPECT_EQ(r.left, 123);
        EXPECT_EQ(r.top, 77);
        EXPECT_EQ(textOf(second).rfind("Tansy APK v2016-07-27 based on NUV-BASIC! ", 0), 0u);
        EXPECT_NE(run.control(kLanguageButtonId), nullptr);
        EXPECT_EQ(checksRun.load(), 1) << "no second start-up check";
        // The program ends when the last window has ended.
        PostMessageW(second, MsgCloseWindow, 0, 0);
        EXPECT_TRUE(run.waitForEnd());
    }
    mainWindowRecreated() = false;
    setEnvironmentChecks(nullptr);
}

} // namespace
} // namespace tansy::apptest
