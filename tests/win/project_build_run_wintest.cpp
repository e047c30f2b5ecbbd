// The build run's Windows side: the verbose rebuild of the result screen (what
// it cannot start, it says; the console it leaves open holds no password) and
// the move of local resources.
#include "project/build_run_win.h"

#include "config/settings.h"
#include "device/command_runner.h"
#include "platform/files.h"
#include "project/build_run.h"
#include "project/build_script.h"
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

// The console of a verbose rebuild stays open for the user after apkweld; a
// "set" typed there must not show the keystore password. The same command
// line with /C and a "set" of its own shows what that console holds then.
TEST(VerboseRebuildConsole, ClearsThePasswordOnceApkweldHasEnded) {
    wintest::ScratchFolder dir("verbose");
    const std::string out = dir.path() + "env.txt";
    std::string parameters = verboseBuildParameters(dir.path() + "Snake.xml");
    ASSERT_EQ(parameters.rfind("/K ", 0), 0u);
    parameters = "/C " + parameters.substr(3) + " & set > \"" + out + "\"";
    SetEnvironmentVariableA(kKeystorePasswordVariable, "Secret_42");
    std::string comspec = envValue("COMSPEC");
    if (comspec.empty()) comspec = "cmd.exe";
    ProcessHandle console = startProcess(comspec, parameters, kShowHidden);
    SetEnvironmentVariableA(kKeystorePasswordVariable, nullptr);
    ASSERT_NE(console, 0);
    waitForProcess(console);
    const std::string environment = wintest::readFile(out);
    EXPECT_NE(environment.find("PATH="), std::string::npos) << "set ran: " << environment;
    EXPECT_EQ(environment.find("Secret_42"), std::string::npos);
    EXPECT_EQ(environment.find(kKeystorePasswordVariable), std::string::npos);
}

// The user asked for the move: an older copy at the app's folder (left by an
// earlier build that was not saved) is replaced, never built in its place.
TEST(ResourceMove, ReplacesAnOlderCopyAtTheDestination) {
    wintest::ScratchFolder home("move");
    const std::string from = home.path() + "a.png";
    const std::string to = home.path() + "b.png";
    ASSERT_TRUE(files::writeWholeFile(from, "new"));
    ASSERT_TRUE(files::writeWholeFile(to, "old"));
    const BuildRunSeams seams = systemBuildSeams();
    EXPECT_TRUE(seams.moveFile(from, to));
    EXPECT_EQ(wintest::readFile(to), "new");
    EXPECT_FALSE(wintest::fileExists(from));
    // Moved already: taken as moved.
    EXPECT_TRUE(seams.moveFile(from, to));
    // Nowhere: not moved.
    EXPECT_FALSE(seams.moveFile(home.path() + "none.png", home.path() + "none2.png"));
}

} // namespace
} // namespace tansy
