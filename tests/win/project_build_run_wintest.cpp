// The verbose rebuild of the result screen: what it cannot start, it says.
#include "project/build_run_win.h"

#include "config/settings.h"
#include "device_win_support.h"
#include "project/project.h"
#include "ui/message_box_layout.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace tansy {
namespace {

using namespace wintest;

// Runs startVerboseBuild on this thread while a helper thread reads the
// message box it shows, keeps a screenshot and closes it.
struct Outcome {
    bool started = false;
    bool boxShown = false;
    std::wstring text;
};

Outcome verboseBuildWithBox(const std::string& screenshot) {
    Outcome outcome;
    const DWORD gui = GetCurrentThreadId();
    std::thread user([&] {
        HWND box = test::waitForDialog(gui, 3000);
        if (!box) return;
        Sleep(200); // let it paint
        outcome.boxShown = true;
        outcome.text = test::windowText(GetDlgItem(box, kTextControlId));
        test::saveScreenshot(box, screenshot);
        PostMessageW(box, WM_CLOSE, 0, 0);
    });
    outcome.started = startVerboseBuild();
    user.join();
    return outcome;
}

class VerboseRebuild : public ::testing::Test {
  protected:
    void SetUp() override {
        savedHome_ = settings().homeDirectory;
        savedComspec_ = envValue("COMSPEC");
        resetProject(gProject);
        gProject.app.setText(ProjectApp::appName, "Snake");
    }
    void TearDown() override {
        settings().homeDirectory = savedHome_;
        SetEnvironmentVariableA("COMSPEC", savedComspec_.c_str());
        resetProject(gProject);
    }
    std::string savedHome_, savedComspec_;
};

// cmd /K would expand the "%" as a batch file does, and so run apkweld on
// another path: refused with the normal build's message, nothing started.
TEST_F(VerboseRebuild, AScriptPathWithPercentIsRefusedWithTheBuildsMessage) {
    settings().homeDirectory = "C:\\100%\\";
    const Outcome outcome = verboseBuildWithBox("verbose_rebuild_percent");
    EXPECT_FALSE(outcome.started);
    ASSERT_TRUE(outcome.boxShown);
    EXPECT_EQ(outcome.text, L"The path of the build script holds a character that cannot be "
                            L"passed to apkweld (%, a double quote or a line break): "
                            L"C:\\100%\\Snake.xml");
}

TEST_F(VerboseRebuild, AnInterpreterThatCannotStartIsTold) {
    settings().homeDirectory = "C:\\Tansy\\";
    SetEnvironmentVariableA("COMSPEC", "C:\\no\\such\\interpreter.exe");
    const Outcome outcome = verboseBuildWithBox("verbose_rebuild_no_interpreter");
    EXPECT_FALSE(outcome.started);
    ASSERT_TRUE(outcome.boxShown);
    EXPECT_EQ(outcome.text,
              L"The command interpreter could not be started: C:\\no\\such\\interpreter.exe");
}

} // namespace
} // namespace tansy
