// The connection, selection and copy screens driven through real window
// messages, against the adb stand-in, the companion-app stand-in and the demo
// device: a folder on the computer, USB and WiFi, failures and retries, the
// selection rules, and the copy into the home directory.
#include "app_program_run_win.h"
#include "device_win_support.h"
#include "window_driving_win.h"

#include "app/main_window_win.h"
#include "common/messages.h"
#include "app/startup_checks_win.h"
#include "config/settings.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace tansy::apptest {
namespace {

using wintest::envValue;
using wintest::fileExists;
using wintest::winPath;

void chooseKind(ProgramRun& run, int listId, int kind) {
    ComboBox_SetCurSel(run.control(listId), kind - 1);
    command(run.window(), listId, CBN_SELCHANGE);
}

bool boxOf(HWND tree, HTREEITEM node) {
    return (TreeView_GetItemState(tree, node, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

// A click on the node's name (the mouse put there first).
void clickNodeName(ProgramRun& run, HWND tree, HTREEITEM node) {
    RECT r{};
    TreeView_GetItemRect(tree, node, &r, TRUE);
    POINT at{r.left + 3, (r.top + r.bottom) / 2};
    POINT screen = at;
    ClientToScreen(tree, &screen);
    SetCursorPos(screen.x, screen.y);
    LPARAM pos = MAKELPARAM(at.x, at.y);
    PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, pos);
    PostMessageW(tree, WM_LBUTTONUP, 0, pos);
    settle(run.window());
    settle(run.window());
}

//--- the fixture -------------------------------------------------------------

// A program run whose home directory is set (so it opens on the projects
// screen), with the adb stand-in on PATH and a device of the test's own.
class WizardFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        wintest::putAdbStandInOnPath();
        savedDevice_ = envValue("TANSY_ADBEMU_DEVICE");
        savedState_ = envValue("TANSY_ADBEMU_STATE");
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::copy(winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device"),
                 device.path() + "device", fs::copy_options::recursive, ec);
        CreateDirectoryA((device.path() + "state").c_str(), nullptr);
        useDevice(device.path() + "device");
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", (device.path() + "state").c_str());

        CreateDirectoryA((inst.install.path() + "tools").c_str(), nullptr);
        CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home.path() + "\r\n");
        setEnvironmentChecks([](long long&) { return true; });

        resetProject(gProject);
        gProject.connectionKind = kConnectionUsb;
        fileListOf(1).clear();
        fileListOf(3).clear();
        forgetDevice();
    }
    void TearDown() override {
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", savedDevice_.c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", savedState_.c_str());
        setEnvironmentChecks(nullptr);
        fileListOf(1).clear();
        fileListOf(3).clear();
        forgetDevice();
    }

    void useDevice(const std::string& folder) {
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", folder.c_str());
    }
    void appendToDeviceIni(const std::string& lines) {
        std::string ini = device.path() + "device\\device.ini";
        writeFile(ini, readFile(ini) + "\r\n" + lines + "\r\n");
    }
    std::string adbLog() { return readFile(device.path() + "state\\adb.log"); }

    // The connection screen for kind, shown from the projects screen.
    void startConnection(ProgramRun& run, int kind) {
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        onWindowThread(run, [kind] {
            gProject.connectionKind = static_cast<ConnectionKind>(kind);
            showConnectionScreen();
        });
        // A folder on the computer is listed at once and may already have
        // moved on to the selection screen.
        if (kind == kConnectionComputerFolder)
            ASSERT_GE(currentScreen(), 3);
        else
            ASSERT_EQ(currentScreen(), 3);
    }
    // Waits for the selection screen with its list shown.
    bool waitForSelection(ProgramRun& run) {
        // 1005 is a button on the connection screen: wait for the tree.
        return waitOnWindow(run, [&] {
            wchar_t cls[64] = {};
            HWND tree = run.control(1005);
            if (currentScreen() != 4 || !tree) return false;
            GetClassNameW(tree, cls, 64);
            return std::wstring(cls) == WC_TREEVIEWW && visible(tree);
        });
    }

    Installation inst;
    wintest::ScratchFolder home{"home"};
    wintest::ScratchFolder device{"device"};

  private:
    std::string savedDevice_, savedState_;
};

TEST_F(WizardFiles, ComputerFolderListsTheHomeTree) {
    namespace fs = std::filesystem;
    fs::create_directories(home.path() + "NUV-Basic\\Source");
    fs::create_directories(home.path() + "NUV-Basic\\data");
    writeFile(home.path() + "NUV-Basic\\Source\\game.BAS", "PRINT 1");
    writeFile(home.path() + "NUV-Basic\\Source\\notes.txt", "x");
    writeFile(home.path() + "NUV-Basic\\data\\pic.png", "x");
    for (const char* own : {"game.nuv", "GAME.XML", "game.Apk", "keep.txt"})
        writeFile(home.path() + own, "x");

    ProgramRun run(inst);
    startConnection(run, kConnectionComputerFolder);
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    EXPECT_EQ(listEntries(run.control(1004)), (std::vector<std::string>{"game.BAS", "notes.txt"}));
    std::map<std::string, HTREEITEM> nodes = treeNodes(run.control(1005));
    std::vector<std::string> paths;
    for (auto& [p, n] : nodes)
        paths.push_back(p);
    EXPECT_EQ(paths, (std::vector<std::string>{"keep.txt", "nuv-basic", "nuv-basic/data",
                                               "nuv-basic/data/pic.png", "nuv-basic/source",
                                               "nuv-basic/source/game.BAS",
                                               "nuv-basic/source/notes.txt"}));
    EXPECT_EQ(fileListOf(1)[1 - 1].substr(0, 10), "nuv-basic/");
    EXPECT_FALSE(IsWindowEnabled(run.control(1009)));
    EXPECT_EQ(textOf(run.control(1006)), "");
    // The PC alone: no phone on the computer folder kind.
    saveShot(w, "wizard_selection_computer");

    // The main program, a folder and a file: the count and the project.
    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    EXPECT_TRUE(IsWindowEnabled(run.control(1009)));
    HWND tree = run.control(1005);
    pressSpaceOn(run, tree, nodes["nuv-basic/data"]);
    clickNodeName(run, tree, nodes["keep.txt"]);
    settle(w);
    EXPECT_TRUE(boxOf(tree, nodes["nuv-basic/data"]));
    EXPECT_TRUE(boxOf(tree, nodes["nuv-basic/data/pic.png"]));
    EXPECT_TRUE(boxOf(tree, nodes["keep.txt"]));
    EXPECT_EQ(textOf(run.control(1006)), "1 folder 2 files selected");
    saveShot(w, "wizard_selection_computer_checked");

    command(w, 1009);
    EXPECT_EQ(currentScreen(), 6);
    EXPECT_EQ(gProject.app.text(ProjectApp::mainProgram), "nuv-basic/source/game.BAS");
    EXPECT_EQ(gProject.app.text(ProjectApp::appName), "game.BAS");
    EXPECT_EQ(gProject.app.text(ProjectApp::versionName), "0.1");
    ASSERT_TRUE(gProject.projectFiles.has_value());
    std::vector<std::string> want = {"0keep.txt", "0nuv-basic/data/", "0nuv-basic/data/pic.png"};
    std::vector<std::string> got = *gProject.projectFiles;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

TEST_F(WizardFiles, UsbReachesTheSelectionAndCopiesIntoTheHomeDirectory) {
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    HWND w = run.window();
    EXPECT_EQ(textOf(run.control(1002)), "Detecting plugged device...");
    EXPECT_FALSE(IsWindowEnabled(run.control(1008)));
    ASSERT_TRUE(waitForSelection(run));
    EXPECT_EQ(deviceNameNow(), "Acme falcon");
    EXPECT_EQ(deviceStorageRootNow(), "/sdcard/");
    EXPECT_EQ(listEntries(run.control(1004)),
              (std::vector<std::string>{"demo.bas", "helpers.bas"}));
    std::map<std::string, HTREEITEM> nodes = treeNodes(run.control(1005));
    EXPECT_TRUE(nodes.count("nuv-basic/data/level one.txt"));
    EXPECT_TRUE(nodes.count("Music/tune.txt"));
    EXPECT_FALSE(nodes.count("Android"));
    saveShot(w, "wizard_selection_usb");

    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    HWND tree = run.control(1005);
    pressSpaceOn(run, tree, nodes["nuv-basic/data"]);
    EXPECT_EQ(textOf(run.control(1006)), "1 folder 3 files selected");
    command(w, 1009);
    ASSERT_EQ(currentScreen(), 5);
    ASSERT_TRUE(waitOnWindow(run, [] { return currentScreen() == 6; }));
    for (const char* f : {"nuv-basic\\source\\demo.bas", "nuv-basic\\data\\level one.txt",
                          "nuv-basic\\data\\logo.png", "nuv-basic\\data\\ding.wav"})
        EXPECT_TRUE(fileExists(home.path() + f)) << f;
    EXPECT_FALSE(fileExists(home.path() + "Music\\tune.txt"));
}

TEST_F(WizardFiles, NoDeviceThenRetryDetectsAgain) {
    const std::string pluggedIni = readFile(device.path() + "device\\device.ini");
    appendToDeviceIni("present=0");
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    HWND w = run.window();
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1003)); }));
    EXPECT_FALSE(visible(run.control(1002)));
    EXPECT_EQ(textOf(run.control(1003)),
              "No plugged device detected. Please click one of the buttons below");
    for (int id : {1006, 1008, 1009})
        EXPECT_TRUE(IsWindowEnabled(run.control(id))) << id;
    EXPECT_FALSE(IsWindowEnabled(run.control(1007)));
    saveShot(w, "wizard_connection_no_device");

    // Plugged in now: Retry runs the detection again and reaches the selection.
    writeFile(device.path() + "device\\device.ini", pluggedIni);
    size_t calls = adbLog().size();
    command(w, 1006);
    EXPECT_EQ(currentScreen(), 3);
    ASSERT_TRUE(waitForSelection(run));
    EXPECT_NE(adbLog().find("shell cat /system/build.prop", calls), std::string::npos);
}

TEST_F(WizardFiles, DeviceWithoutTheInterpreter) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(device.path() + "device\\storage\\sdcard\\nuv-basic", ec);
    fs::remove_all(device.path() + "device\\storage\\mnt", ec);
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1004)); }));
    EXPECT_EQ(textOf(run.control(1004)),
              "NUV-BASIC! was not found on your device. Install it and try again.");
    EXPECT_FALSE(visible(run.control(1002)));
    EXPECT_FALSE(visible(run.control(1003)));
    EXPECT_TRUE(IsWindowEnabled(run.control(1006)));
    saveShot(run.window(), "wizard_connection_no_interpreter");
}

TEST_F(WizardFiles, AKindWhoseListIsFilledGoesStraightToTheSelection) {
    fileListOf(1) = {"nuv-basic/", "nuv-basic/source/", "nuv-basic/source/a.bas"};
    appendToDeviceIni("present=0");
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1003)); }));
    chooseKind(run, 1008, kConnectionComputerFolder);
    EXPECT_EQ(currentScreen(), 4);
    ASSERT_TRUE(waitForSelection(run));
    EXPECT_EQ(listEntries(run.control(1004)), (std::vector<std::string>{"a.bas"}));
    // Back to USB with no list: the connection screen looks again.
    chooseKind(run, 1010, kConnectionUsb);
    EXPECT_EQ(currentScreen(), 3);
}

TEST_F(WizardFiles, SelectionRulesOnTheScreen) {
    // A saved project's checks and copy flags, a file named like its folder,
    // thumbs.db, and no candidate at all.
    fileListOf(1) = {"nuv-basic/",
                     "nuv-basic/source/",
                     "nuv-basic/data/",
                     "nuv-basic/data/sub/",
                     "nuv-basic/source/main.bas",
                     "nuv-basic/data/data",
                     "nuv-basic/data/Thumbs.db",
                     "nuv-basic/data/sub/x.txt"};
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
    onWindowThread(run, [] {
        gProject.connectionKind = kConnectionComputerFolder;
        gProject.app.setText(ProjectApp::mainProgram, "nuv-basic/source/main.bas");
        gProject.projectFiles =
            std::vector<std::string>{"1nuv-basic/data/sub/x.txt", "0nuv-basic/data/data"};
        showSelectionScreen();
    });
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    HWND tree = run.control(1005);
    std::map<std::string, HTREEITEM> nodes = treeNodes(tree);
    ASSERT_TRUE(nodes.count("nuv-basic/data/data")); // under its folder
    EXPECT_TRUE(boxOf(tree, nodes["nuv-basic/data/sub/x.txt"]));
    EXPECT_TRUE(boxOf(tree, nodes["nuv-basic/data/data"]));
    // Ancestors show checked, without counting.
    EXPECT_TRUE(boxOf(tree, nodes["nuv-basic/data/sub"]));
    EXPECT_TRUE(boxOf(tree, nodes["nuv-basic"]));
    EXPECT_EQ(textOf(run.control(1006)), "2 files selected");
    EXPECT_TRUE(IsWindowEnabled(run.control(1009))); // the saved main program
    EXPECT_EQ(ListBox_GetCurSel(run.control(1004)), 0);

    pressSpaceOn(run, tree, nodes["nuv-basic/data/Thumbs.db"]);
    EXPECT_EQ(textOf(run.control(1006)), "3 files selected");
    // Unchecking a folder unchecks everything below it.
    pressSpaceOn(run, tree, nodes["nuv-basic/data"]); // shown checked: becomes unchecked
    EXPECT_FALSE(boxOf(tree, nodes["nuv-basic/data/sub/x.txt"]));
    EXPECT_EQ(textOf(run.control(1006)), "");
    pressSpaceOn(run, tree, nodes["nuv-basic/data/sub/x.txt"]);
    pressSpaceOn(run, tree, nodes["nuv-basic/data/Thumbs.db"]);
    EXPECT_EQ(textOf(run.control(1006)), "2 files selected");
    saveShot(w, "wizard_selection_rules");

    // French, in place: the count and the lists follow.
    onWindowThread(run, [] {
        settings().languageCode = "FR";
        relabelScreen();
    });
    settle(w);
    EXPECT_EQ(textOf(run.control(1006)), "2 fichiers s\xE9lectionn\xE9s");
    EXPECT_EQ(textOf(run.control(1011)), "lisez-moi");
    onWindowThread(run, [] {
        settings().languageCode = "EN";
        relabelScreen();
    });

    command(w, 1009);
    ASSERT_TRUE(gProject.projectFiles.has_value());
    EXPECT_EQ(*gProject.projectFiles,
              (std::vector<std::string>{"1nuv-basic/data/sub/x.txt"})); // thumbs.db left out

    // No candidate: label 3 names the folder searched.
    fileListOf(1) = {"nuv-basic/", "nuv-basic/data/x.txt"};
    onWindowThread(run, [] { showSelectionScreen(); });
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1003)); }));
    EXPECT_EQ(textOf(run.control(1003)), "No .bas found in \"" +
                                             home.path().substr(0, home.path().size() - 1) +
                                             "\\nuv-basic\\source\\\"");
    EXPECT_FALSE(visible(run.control(1005)));
    saveShot(w, "wizard_selection_no_program");
}

TEST_F(WizardFiles, UnplugDuringTheCopyThenRetry) {
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    std::map<std::string, HTREEITEM> nodes = treeNodes(run.control(1005));
    pressSpaceOn(run, run.control(1005), nodes["nuv-basic/data"]);
    // Three more device calls find the device and its storage; the pulls
    // that follow do not.
    const std::string pluggedIni = readFile(device.path() + "device\\device.ini");
    int calls = std::atoi(readFile(device.path() + "state\\calls.txt").c_str());
    appendToDeviceIni("vanish_after=" + std::to_string(calls + 3));
    forgetDevice();
    command(w, 1009);
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1003)); }))
        << "screen " << currentScreen() << ", calls before " << calls << ": "
        << adbLog().substr(adbLog().size() > 900 ? adbLog().size() - 900 : 0);
    EXPECT_EQ(textOf(run.control(1003)), "Error: the device has been unplugged!");
    EXPECT_FALSE(visible(run.control(1002)));
    EXPECT_TRUE(IsWindowEnabled(run.control(1005)));
    saveShot(w, "wizard_copy_unplugged");

    writeFile(device.path() + "device\\device.ini", pluggedIni);
    command(w, 1005);
    ASSERT_TRUE(waitOnWindow(run, [] { return currentScreen() == 6; }))
        << textOf(run.control(1002)) << " / "
        << adbLog().substr(adbLog().size() > 600 ? adbLog().size() - 600 : 0);
    EXPECT_TRUE(fileExists(home.path() + "nuv-basic\\data\\logo.png"));
}

//--- WiFi --------------------------------------------------------------------

TEST_F(WizardFiles, WifiReachesTheSelectionAndCopies) {
    if (std::string why = wintest::whyNoWifi(); !why.empty()) GTEST_SKIP() << why;
    wintest::ScratchFolder state("companion");
    wintest::CompanionStandIn phone(device.path() + "device", state.path());
    ASSERT_TRUE(phone.ready());
    ProgramRun run(inst);
    startConnection(run, kConnectionWifi);
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    EXPECT_EQ(deviceNameNow(), "Acme falcon");
    EXPECT_EQ(listEntries(run.control(1004)),
              (std::vector<std::string>{"demo.bas", "helpers.bas"}));
    saveShot(w, "wizard_selection_wifi");
    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    std::map<std::string, HTREEITEM> nodes = treeNodes(run.control(1005));
    pressSpaceOn(run, run.control(1005), nodes["nuv-basic/data/logo.png"]);
    command(w, 1009);
    ASSERT_TRUE(waitOnWindow(run, [] { return currentScreen() == 6; }));
    EXPECT_TRUE(fileExists(home.path() + "nuv-basic\\source\\demo.bas"));
    EXPECT_TRUE(fileExists(home.path() + "nuv-basic\\data\\logo.png"));
}

TEST_F(WizardFiles, SwitchingFromUsbToWifiOnTheCopyScreenCopiesOverWifi) {
    if (std::string why = wintest::whyNoWifi(); !why.empty()) GTEST_SKIP() << why;
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    // The cable comes out before the copy: USB finds nothing.
    appendToDeviceIni("present=0");
    command(w, 1009);
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1003)); }));

    wintest::ScratchFolder state("companion");
    wintest::CompanionStandIn phone(device.path() + "device", state.path());
    ASSERT_TRUE(phone.ready());
    chooseKind(run, 1006, kConnectionWifi);
    EXPECT_EQ(currentScreen(), 5);
    EXPECT_EQ(gProject.connectionKind, kConnectionWifi);
    ASSERT_TRUE(waitOnWindow(run, [] { return currentScreen() == 6; }));
    EXPECT_TRUE(fileExists(home.path() + "nuv-basic\\source\\demo.bas"));
    EXPECT_NE(
        readFile(state.path() + "companion.log").find("download /sdcard/nuv-basic/source/demo.bas"),
        std::string::npos);
}

} // namespace
} // namespace tansy::apptest
