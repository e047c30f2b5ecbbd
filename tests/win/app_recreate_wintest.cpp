// Leaving the about screen makes the main window again: at the same place,
// straight on the projects screen, with the language button, and without a
// second splash screen or start-up check.
#include "app_program_run_win.h"

#include "app/main_window_win.h"
#include "common/messages.h"
#include "app/startup_checks_win.h"
#include "ui/markup.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tansy::apptest {
namespace {

// The about screen asks for the re-creation from a command handler on the
// window's thread; the test gets onto that thread with a message hook and a
// message of its own.
const UINT kRecreateRequest = RegisterWindowMessageW(L"TansyTestRecreateMainWindow");
HHOOK gHook = nullptr;
// Set once recreateMainWindow has returned: the new window runs in the same
// message loop, not in one nested inside the old window's.
std::atomic<bool> gRecreateReturned{false};

LRESULT CALLBACK recreateHook(int code, WPARAM removed, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == kRecreateRequest) {
        msg->message = WM_NULL;
        UnhookWindowsHookEx(gHook);
        gHook = nullptr;
        recreateMainWindow();
        gRecreateReturned = true;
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
        const size_t colours = markupColours().size();
        ASSERT_GE(markupColours().find("titleBlue"), 16);
        // Two round trips: each one leaves no window and no colour behind.
        const POINT places[] = {{123, 77}, {140, 90}};
        for (const POINT& at : places) {
            HWND first = run.window();
            SetWindowPos(first, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            settle(first);

            gRecreateReturned = false;
            gHook = SetWindowsHookExW(WH_GETMESSAGE, recreateHook, nullptr, run.guiThread());
            ASSERT_NE(gHook, nullptr);
            PostMessageW(first, kRecreateRequest, 0, 0);

            DWORD start = GetTickCount();
            while ((run.window() == first || !run.window()) && GetTickCount() - start < 10000)
                Sleep(20);
            HWND second = run.window();
            ASSERT_NE(second, first);
            ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
            EXPECT_TRUE(gRecreateReturned) << "the new window runs in the one message loop";
            // The old window goes with its controls once the new one is up.
            start = GetTickCount();
            while (IsWindow(first) && GetTickCount() - start < 5000)
                Sleep(20);
            EXPECT_FALSE(IsWindow(first)) << "the old window has ended";
            EXPECT_TRUE(IsWindowVisible(second));
            RECT r;
            GetWindowRect(second, &r);
            EXPECT_EQ(r.left, at.x);
            EXPECT_EQ(r.top, at.y);
            EXPECT_EQ(textOf(second).rfind("Tansy APK v2016-07-27 based on NUV-BASIC! ", 0), 0u);
            EXPECT_NE(run.control(kLanguageButtonId), nullptr);
            EXPECT_EQ(checksRun.load(), 1) << "no second start-up check";
            EXPECT_EQ(markupColours().size(), colours) << "titleBlue is registered once";
        }
        // The program ends when the last window has ended.
        PostMessageW(run.window(), MsgCloseWindow, 0, 0);
        EXPECT_TRUE(run.waitForEnd());
    }
    mainWindowRecreated() = false;
    setEnvironmentChecks(nullptr);
}

} // namespace
} // namespace tansy::apptest
