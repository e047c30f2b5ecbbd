// The build result screen driven through real window messages on the
// program's own window: the failure and success states and their buttons, a
// language switch on the failure, Previous while the build runs, and the
// installation over USB and WiFi with its launch, against the adb and
// companion stand-ins. The builder here is a batch file that prints what
// apkweld prints; the real one is driven by the whole-road test.
#include "app_program_run_win.h"
#include "device_win_support.h"
#include "result_test_support.h"

#include "app/main_window_win.h"
#include "config/settings.h"
#include "device/visible_start.h"
#include "app/startup_checks_win.h"
#include "platform/shell_seam_win.h"
#include "project/build_run.h"
#include "project/project.h"
#include "project/project_file.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"
#include "ui/picture_win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tansy::apptest {
namespace {

using wintest::envValue;
using wintest::fileExists;
using wintest::winPath;

// The builder's three lines of a failure: its message follows the second
// line break.
const char kFailingBuilder[] = "@echo off\r\n"
                               "echo apkweld 1.0\r\n"
                               "echo Reading the build script\r\n"
                               "echo The package name \"com..x\" is not valid: use letters, "
                               "digits and dots, as in com.example.game\r\n";
// Writes an APK beside the script (%~dpn1 is the script's path without its
// extension) and says so as apkweld does.
const char kSucceedingBuilder[] = "@echo off\r\n"
                                  "echo apkweld 1.0\r\n"
                                  "echo PK> \"%~dpn1.apk\"\r\n"
                                  "echo %~n1.apk correctly produced\r\n";
// Waits for the test's go-ahead (a file beside it), then fails.
const char kWaitingBuilder[] = "@echo off\r\n"
                               ":wait\r\n"
                               "if not exist \"%~dp0go.txt\" goto wait\r\n"
                               "echo apkweld 1.0\r\n"
                               "echo Reading the build script\r\n"
                               "echo The main program is missing\r\n";

class ResultScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        wintest::putAdbStandInOnPath();
        // A TEMP of the test's own: the builder's working folders of other
        // tests' builds are not this one's.
        savedTemp_ = envValue("TEMP");
        SetEnvironmentVariableA("TEMP", temp.path().substr(0, temp.path().size() - 1).c_str());
        savedDevice_ = envValue("TANSY_ADBEMU_DEVICE");
        savedState_ = envValue("TANSY_ADBEMU_STATE");
        std::error_code ec;
        std::filesystem::copy(winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device"),
                              device.path() + "device", std::filesystem::copy_options::recursive,
                              ec);
        CreateDirectoryA((device.path() + "state").c_str(), nullptr);
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", (device.path() + "device").c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", (device.path() + "state").c_str());

        CreateDirectoryA((inst.install.path() + "tools").c_str(), nullptr);
        CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home.path() + "\r\n");
        setEnvironmentChecks([](long long&) { return true; });
        setShellOpenHandler([this](const std::string& file, const std::string& parameters) {
            opened.push_back(file + " " + parameters);
            return true;
        });
        setVisibleStartHandler([this](const std::string& program, const std::string& parameters) {
            started.push_back(program + " " + parameters);
            return true;
        });
        CreateDirectoryA((home.path() + "nuv-basic").c_str(), nullptr);
        CreateDirectoryA((home.path() + "nuv-basic\\source").c_str(), nullptr);
        writeFile(home.path() + "nuv-basic\\source\\snake.bas", "PRINT 1\r\n");
        resetProject(prepared);
        prepared.app.setText(ProjectApp::appName, "Snake");
        prepared.app.setText(ProjectApp::appFolder, "Snake");
        prepared.app.setText(ProjectApp::packageName, "com.nuv.snake");
        prepared.app.setText(ProjectApp::mainProgram, "nuv-basic/source/snake.bas");
        prepared.app.setText(ProjectApp::versionName, "1.0");
        prepared.app.setText(ProjectApp::versionCode, "10");
        prepared.projectFiles = std::vector<std::string>();
    }
    void TearDown() override {
        SetEnvironmentVariableA("TEMP", savedTemp_.c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", savedDevice_.c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", savedState_.c_str());
        setEnvironmentChecks(nullptr);
        setShellOpenHandler(nullptr);
        setVisibleStartHandler(nullptr);
        // A build works on the computer folder kind and a move clears its
        // list: what this run found stays with it.
        fileListOf(1).clear();
        fileListOf(3).clear();
        forgetDevice();
        resetProject(gProject);
    }

    void useBuilder(const char* batch) { writeFile(tools() + "apkweld.bat", batch); }
    std::string tools() const { return inst.install.path() + "tools\\"; }
    void appendToDeviceIni(const std::string& lines) {
        const std::string ini = device.path() + "device\\device.ini";
        writeFile(ini, readFile(ini) + "\r\n" + lines + "\r\n");
    }
    std::string adbLog() { return readFile(device.path() + "state\\adb.log"); }

    // The result screen for the prepared project, opened as action opens it.
    void openResult(ProgramRun& run, int action, int connectionKind = kConnectionComputerFolder) {
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        onWindowThread(run, [this, action, connectionKind] {
            gProject = prepared;
            gProject.connectionKind = static_cast<ConnectionKind>(connectionKind);
            buildAction() = action;
            showBuildResult();
        });
        ASSERT_EQ(currentScreen(), 8);
    }
    // Waits until the build has shown its outcome (Leave is always shown;
    // convert another or Previous tell the outcome).
    bool waitForOutcome(ProgramRun& run, DWORD timeout = 30000) {
        return waitOnWindow(
            run,
            [&] {
                return currentScreen() == 8 &&
                       (visible(run.control(1007)) ||
                        (visible(run.control(1004)) && visible(run.control(1003))));
            },
            timeout);
    }

    wintest::ScratchFolder temp{"result temp"};
    Installation inst;
    Project prepared;
    wintest::ScratchFolder home{"result home"};
    wintest::ScratchFolder device{"result device"};
    std::vector<std::string> opened;
    std::vector<std::string> started;

  private:
    std::string savedTemp_, savedDevice_, savedState_;
};

TEST_F(ResultScreen, AFailedBuildOffersTheMessageTheVerboseBuildAndTheScript) {
    useBuilder(kFailingBuilder);
    ProgramRun run(inst);
    openResult(run, kBuildWizard);
    HWND w = run.window();
    EXPECT_EQ(textOf(run.control(1002)), "Creating Snake.apk...");
    for (int id = 1004; id <= 1007; ++id)
        EXPECT_FALSE(visible(run.control(id))) << id;
    ASSERT_TRUE(waitForOutcome(run));
    EXPECT_EQ(textOf(run.control(1002)),
              "Sorry! We encountered a problem while trying to build your APK... What do you "
              "want to do?");
    EXPECT_TRUE(visible(run.control(1003)));
    EXPECT_EQ(textOf(run.control(1004)), "See the error message");
    EXPECT_EQ(textOf(run.control(1005)), "Launch verbose build in command line");
    EXPECT_EQ(textOf(run.control(1006)), "Open the apkweld folder for debug");
    EXPECT_FALSE(visible(run.control(1007)));
    EXPECT_TRUE(visible(run.control(1008)));
    EXPECT_TRUE(isFailurePicture(run.control(1001)));
    saveShot(w, "result_failure");
    // The project was saved and the script written before the builder ran.
    EXPECT_TRUE(fileExists(home.path() + "Snake.nuv"));
    EXPECT_TRUE(fileExists(home.path() + "Snake.xml"));

    // The builder's message, in the error box.
    BoxSeen box = pressAndReadBox(run, 1004, "result_error_box");
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.title, "apkweld error");
    EXPECT_EQ(box.text, "The package name \"com..x\" is not valid: use letters, digits and dots, "
                        "as in com.example.game");
    EXPECT_EQ(buildErrorText, box.text);

    // The verbose rebuild and, with no working folder of the builder, the script.
    command(w, 1005);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_NE(started[0].find(" /K apkweld -v \"" + home.path() + "Snake.xml\""), std::string::npos)
        << started[0];
    command(w, 1006);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "explorer.exe /select,\"" + home.path() + "Snake.xml\"");

    // A language switch relabels the failure in place; the picture stays.
    onWindowThread(run, [] {
        settings().languageCode = "FR";
        relabelScreen();
    });
    EXPECT_EQ(textOf(run.control(1004)), "Voir le message d'erreur");
    EXPECT_EQ(textOf(run.control(1002)).rfind("D\xE9sol\xE9 !", 0), 0u)
        << textOf(run.control(1002));
    EXPECT_TRUE(isFailurePicture(run.control(1001)));
    saveShot(w, "result_failure_french");
    onWindowThread(run, [] {
        settings().languageCode = "EN";
        relabelScreen();
    });

    // Previous goes back to the app details of the wizard.
    command(w, 1003);
    EXPECT_EQ(currentScreen(), 6);
}

// A build that stops before the builder runs (here the app folder is
// refused) writes no script: the verbose rebuild would run an older one and
// the folder button would point at it. Both say why the build did not start.
TEST_F(ResultScreen, ABuildStoppedBeforeTheBuilderSaysSoInsteadOfRebuilding) {
    useBuilder(kSucceedingBuilder);
    writeFile(home.path() + "Snake.xml", "<an older script/>");
    prepared.app.setText(ProjectApp::appFolder, "..\\Snake");
    ProgramRun run(inst);
    openResult(run, kBuildWizard);
    ASSERT_TRUE(waitForOutcome(run));
    ASSERT_TRUE(visible(run.control(1005)));
    const std::string reason = buildErrorText;
    ASSERT_NE(reason.find("app folder"), std::string::npos) << reason;
    EXPECT_EQ(readFile(home.path() + "Snake.xml"), "<an older script/>");

    struct Case {
        int button;
        const char* language;
        const char* start; // of the message, before its line with the reason
    };
    const Case cases[] = {
        {1005, "EN", "The build did not start, so there is no apkweld run to repeat"},
        {1006, "EN", "The build did not start, so there is no apkweld run to repeat"},
        {1005, "FR", "La g\xE9n\xE9ration n'a pas d\xE9marr\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + c.language);
        onWindowThread(run, [&] {
            settings().languageCode = c.language;
            relabelScreen();
        });
        BoxSeen box = pressAndReadBox(
            run, c.button,
            c.button == 1005 ? std::string("result_not_started_") + c.language : std::string());
        ASSERT_TRUE(box.shown);
        EXPECT_EQ(box.title, "Tansy APK");
        EXPECT_EQ(box.text.rfind(c.start, 0), 0u) << box.text;
        EXPECT_NE(box.text.find("\r" + reason.substr(0, 40)), std::string::npos) << box.text;
    }
    EXPECT_TRUE(started.empty()) << "no verbose rebuild of an older script";
    EXPECT_TRUE(opened.empty()) << "no folder opened on a script that is not this build's";
    onWindowThread(run, [] {
        settings().languageCode = "EN";
        relabelScreen();
    });
}

TEST_F(ResultScreen, TheBuildersWorkingFolderIsOpenedWhenFound) {
    useBuilder(kFailingBuilder);
    // The builder's folder is named after the minute the build starts in.
    TempFolderOfThisMinute folders;
    ProgramRun run(inst);
    openResult(run, kBuildFromMenu);
    ASSERT_TRUE(waitForOutcome(run));
    EXPECT_FALSE(buildDebugFolder.empty());
    command(run.window(), 1006);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "explorer.exe \"" + buildDebugFolder + "\"");
    // Built from the project menu: Previous goes back to the projects.
    command(run.window(), 1003);
    EXPECT_EQ(currentScreen(), 2);
}

TEST_F(ResultScreen, ASuccessOffersTheInstallsTheFolderAndAnotherProgram) {
    useBuilder(kSucceedingBuilder);
    ProgramRun run(inst);
    openResult(run, kBuildWizard, kConnectionUsb);
    HWND w = run.window();
    ASSERT_TRUE(waitForOutcome(run));
    EXPECT_EQ(textOf(run.control(1002)), "Congratulations, Snake.apk was successfully created! "
                                         "What do you want to do next?");
    EXPECT_FALSE(visible(run.control(1003)));
    const char* texts[] = {"install it on your device via WiFi",
                           "install it on your device via USB", "open its folder on your computer",
                           "convert another program to APK"};
    for (int id = 1004; id <= 1007; ++id) {
        EXPECT_TRUE(visible(run.control(id))) << id;
        EXPECT_EQ(textOf(run.control(id)), texts[id - 1004]);
    }
    EXPECT_TRUE(isSuccessPicture(run.control(1001)));
    // A build works on the computer folder kind: no phone in the picture.
    EXPECT_EQ(gProject.connectionKind, kConnectionComputerFolder);
    saveShot(w, "result_success");
    EXPECT_TRUE(buildErrorText.empty());

    command(w, 1006);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "explorer.exe /select,\"" + home.path() + "Snake.apk\"");
    DeleteFileA((home.path() + "Snake.apk").c_str());
    command(w, 1006);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "explorer.exe \"" + home.path().substr(0, home.path().size() - 1) + "\"");

    // In German, the success keeps its file name.
    onWindowThread(run, [] {
        settings().languageCode = "DE";
        relabelScreen();
    });
    EXPECT_NE(textOf(run.control(1002)).find("Snake.apk"), std::string::npos)
        << textOf(run.control(1002));
    onWindowThread(run, [] {
        settings().languageCode = "EN";
        relabelScreen();
    });

    command(w, 1007);
    EXPECT_EQ(currentScreen(), 2);
}

TEST_F(ResultScreen, PreviousWhileBuildingLeavesTheBuildToItsEnd) {
    useBuilder(kWaitingBuilder);
    ProgramRun run(inst);
    openResult(run, kBuildWizard);
    HWND w = run.window();
    // The project is saved before the builder runs, and the builder waits.
    ASSERT_TRUE(waitFor([&] { return fileExists(home.path() + "Snake.xml"); }));
    EXPECT_TRUE(visible(run.control(1003)));
    saveShot(w, "result_building");
    command(w, 1003);
    ASSERT_EQ(currentScreen(), 6);
    // The details screen is edited while the build still runs.
    SetWindowTextA(run.control(1003), "Renamed");
    // Next again: a second build waits for the first.
    command(w, 1011);
    ASSERT_EQ(currentScreen(), 8);
    EXPECT_EQ(textOf(run.control(1002)), "Creating Renamed.apk...");
    writeFile(tools() + "go.txt", "go");
    // The first build's end must not show its outcome on the second's screen:
    // the second's outcome comes once it has run.
    ASSERT_TRUE(waitForOutcome(run));
    EXPECT_TRUE(fileExists(home.path() + "Renamed.xml"));
    EXPECT_EQ(buildErrorText, "The main program is missing");
    // The first build saved its project as it was when it started.
    Project saved;
    ASSERT_TRUE(loadProject(saved, home.path() + "Snake.nuv"));
    EXPECT_EQ(saved.app.text(ProjectApp::appName), "Snake");
}

TEST_F(ResultScreen, AFirstBuildsLateEndDoesNotTouchTheScreenShownThen) {
    useBuilder(kWaitingBuilder);
    ProgramRun run(inst);
    openResult(run, kBuildFromMenu);
    HWND w = run.window();
    ASSERT_TRUE(waitFor([&] { return fileExists(home.path() + "Snake.xml"); }));
    command(w, 1003);
    ASSERT_EQ(currentScreen(), 2);
    // Controls 1001 to 1008 are the projects screen's tiles now.
    auto looks = [&] {
        std::string seen;
        for (int id = 1001; id <= 1008; ++id)
            seen += std::to_string(visible(run.control(id))) + textOf(run.control(id)) + "|";
        return seen;
    };
    const std::string before = looks();
    writeFile(tools() + "go.txt", "go");
    // The build ends on the projects screen: nothing of the result screen shows.
    ASSERT_TRUE(waitFor([] { return !workersRunning(); }));
    settle(w);
    EXPECT_EQ(currentScreen(), 2);
    EXPECT_EQ(looks(), before);
    EXPECT_FALSE(isFailurePicture(run.control(1001)));
    EXPECT_EQ(buildErrorText, "The main program is missing");
    EXPECT_TRUE(fileExists(home.path() + "Snake.nuv"));
    saveShot(w, "result_left_projects");
}

//--- installing -------------------------------------------------------------------

TEST_F(ResultScreen, InstallOverUsbFromTheMenuThenLaunch) {
    writeFile(home.path() + "Snake.apk", "PK\x03\x04 not really an APK");
    ProgramRun run(inst);
    openResult(run, kInstallOverUsb, kConnectionUsb);
    HWND w = run.window();
    // The screen passes through the success at once, then installs.
    EXPECT_EQ(gProject.connectionKind, kConnectionUsb);
    ASSERT_TRUE(waitFor(
        [&] { return textOf(run.control(1002)) == "Installation of your APK in progress..."; }));
    for (int id = 1004; id <= 1007; ++id)
        EXPECT_FALSE(IsWindowEnabled(run.control(id))) << id;
    EXPECT_FALSE(visible(run.control(1003)));
    saveShot(w, "result_usb_installing");
    BoxSeen question = waitForBox(run, 30000, "result_usb_launch_question", 1);
    ASSERT_TRUE(question.shown);
    EXPECT_EQ(question.title, "Tansy APK");
    EXPECT_EQ(question.text, "Application installed. Launch it on the device?");
    EXPECT_TRUE(isSuccessPicture(run.control(1001)));
    ASSERT_TRUE(waitFor([&] {
        return adbLog().find("shell am start -n com.nuv.snake/com.nuv.snake.Basic") !=
               std::string::npos;
    })) << adbLog();
    const std::string log = adbLog();
    EXPECT_NE(log.find("uninstall com.nuv.snake"), std::string::npos) << log;
    EXPECT_NE(log.find("install " + home.path() + "Snake.apk"), std::string::npos) << log;
    for (int id = 1004; id <= 1007; ++id)
        EXPECT_TRUE(IsWindowEnabled(run.control(id))) << id;
    EXPECT_EQ(textOf(run.control(1002)), "Congratulations, Snake.apk was successfully created! "
                                         "What do you want to do next?");
    saveShot(w, "result_usb_installed");
}

TEST_F(ResultScreen, InstallFailuresEndWithTheirReason) {
    struct Case {
        const char* deviceLines;
        bool apk;
        const char* reason;
        const char* screenshot;
    } cases[] = {
        {"install=INSTALL_FAILED_INSUFFICIENT_STORAGE", true,
         "[INSTALL_FAILED_INSUFFICIENT_STORAGE]", "result_install_failed_storage"},
        {"present=0", true, "No Android device found over USB", "result_install_failed_unplugged"},
        {"", false, "The APK was not found: ", "result_install_failed_no_apk"},
    };
    const std::string ini = readFile(device.path() + "device\\device.ini");
    for (const Case& c : cases) {
        writeFile(device.path() + "device\\device.ini", ini);
        appendToDeviceIni(c.deviceLines);
        DeleteFileA((home.path() + "Snake.apk").c_str());
        if (c.apk) writeFile(home.path() + "Snake.apk", "PK");
        ProgramRun run(inst);
        openResult(run, kInstallOverUsb, kConnectionUsb);
        BoxSeen box = waitForBox(run, 30000, c.screenshot);
        ASSERT_TRUE(box.shown) << c.reason;
        EXPECT_EQ(box.text.rfind("Installation didn't work:\r" + std::string(c.reason), 0), 0u)
            << box.text;
        EXPECT_EQ(adbLog().find("shell am start"), std::string::npos);
    }
}

TEST_F(ResultScreen, InstallOverWifiTellsItIsInstalled) {
    if (std::string why = wintest::whyNoWifi(); !why.empty()) GTEST_SKIP() << why;
    wintest::ScratchFolder state("result companion");
    wintest::CompanionStandIn phone(device.path() + "device", state.path());
    ASSERT_TRUE(phone.ready());
    writeFile(home.path() + "Snake.apk", "PK\x03\x04 a small APK");
    useBuilder(kSucceedingBuilder);
    ProgramRun run(inst);
    openResult(run, kBuildWizard);
    ASSERT_TRUE(waitForOutcome(run));
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    BoxSeen box = waitForBox(run, 30000, "result_wifi_installed");
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, "Application installed.");
    EXPECT_EQ(gProject.connectionKind, kConnectionWifi);
    EXPECT_EQ(readFile(state.path() + "upload.bin"), "PK\r\n");
}

} // namespace
} // namespace tansy::apptest
