// The connection, selection and copy screens driven through real window
// messages, against the adb stand-in, the companion-app stand-in and the demo
// device: a folder on the computer, USB and WiFi, failures and retries, the
// selection rules, and the copy into the home directory.
#include "app_program_run_win.h"
#include "device_win_support.h"
#include "window_driving_win.h"

#include "app/animations_win.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "app/startup_checks_win.h"
#include "config/settings.h"
#include "platform/shell_seam_win.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"
#include "ui/picture_win.h"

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
    // Over USB to the selection screen, the first file chosen, then the
    // cable out and Copy pressed: true once the copy screen shows its error.
    bool unplugBeforeTheCopy(ProgramRun& run) {
        startConnection(run, kConnectionUsb);
        if (::testing::Test::HasFatalFailure() || !waitForSelection(run)) return false;
        HWND w = run.window();
        ListBox_SetCurSel(run.control(1004), 0);
        command(w, 1004, LBN_SELCHANGE);
        appendToDeviceIni("present=0");
        command(w, 1009);
        return waitOnWindow(run, [&] { return visible(run.control(1003)); });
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

// A failed search stays on its failure, whatever animation drains after it:
// the failure text, Retry, the kind list and read me, on the connection
// screen, until the user chooses. The picture no longer looks as if the
// search went on.
TEST_F(WizardFiles, AFailedSearchStaysOnItsFailure) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        ConnectionKind kind;
        const char* deviceIni; // appended; empty for none
        bool interpreter;      // the device holds the interpreter's folder
        int failureLabel;      // 1003 no device, 1004 no interpreter
        const char* language;
    };
    const Case cases[] = {
        {"usb_no_device", kConnectionUsb, "present=0", true, 1003, "EN"},
        {"usb_no_interpreter", kConnectionUsb, "", false, 1004, "EN"},
        {"usb_no_interpreter_fr", kConnectionUsb, "", false, 1004, "FR"},
        // No companion app answers.
        {"wifi_no_device", kConnectionWifi, "", true, 1003, "EN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == kConnectionWifi && !wintest::whyNoWifi().empty()) continue;
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home.path() +
                                      "\r\nlanguage_code=" + c.language + "\r\n");
        std::error_code ec;
        fs::remove_all(device.path() + "device", ec);
        fs::copy(winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device"),
                 device.path() + "device", fs::copy_options::recursive, ec);
        if (*c.deviceIni) appendToDeviceIni(c.deviceIni);
        if (!c.interpreter) {
            fs::remove_all(device.path() + "device\\storage\\sdcard\\nuv-basic", ec);
            fs::remove_all(device.path() + "device\\storage\\mnt", ec);
        }
        fileListOf(c.kind).clear();
        forgetDevice();
        ProgramRun run(inst);
        startConnection(run, c.kind);
        HWND w = run.window();
        ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(c.failureLabel)); }));

        // Watched for a while: the USB transfer drains meanwhile, and then stops.
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 3000) {
            bool holds = false;
            onGui(w, [&] {
                holds = currentScreen() == 3 && visible(run.control(c.failureLabel)) &&
                        !visible(run.control(1002)) && IsWindowEnabled(run.control(1006)) &&
                        IsWindowEnabled(run.control(1008)) && IsWindowEnabled(run.control(1009));
            });
            ASSERT_TRUE(holds) << "after " << GetTickCount() - start << " ms on screen "
                               << currentScreen();
            Sleep(100);
        }
        EXPECT_EQ(animationState().activeTimer, 0u);
        HWND picture = run.control(1001);
        if (c.kind == kConnectionWifi) {
            bool blank = true;
            for (int y = 23; y < 119 && blank; ++y)
                for (int x = 260; x < 343 && blank; ++x)
                    blank = picturePixel(picture, x, y) == RGB(255, 255, 255);
            EXPECT_TRUE(blank) << "the WiFi symbol is cleared";
        }
        saveShot(w, std::string("wizard_connection_failed_") + c.name);
    }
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
    // The cable comes out before the copy: USB finds nothing.
    ASSERT_TRUE(unplugBeforeTheCopy(run));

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

// A device listing with names Windows does not allow (a colon, a "?", a
// device name): each is shown, without a box, and named under the
// instruction; such a main program is never accepted; what is checked is
// what is copied. A file that cannot be fetched is named in the failure, and
// the status line counted the files.
TEST_F(WizardFiles, NamesTheComputerCannotHoldAreShownButNeverSelected) {
    writeFile(device.path() + "device\\names.txt",
              "/sdcard/:\n"
              "drwxrwx--x 3 root sdcard_rw 4096 2024-03-01 10:15 nuv-basic\n\n"
              "/sdcard//nuv-basic:\n"
              "drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 data\n"
              "drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 source\n\n"
              "/sdcard//nuv-basic/data:\n"
              "-rw-rw---- 1 root sdcard_rw 5 2024-03-01 10:15 Song: Remix.mp3\n"
              "-rw-rw---- 1 root sdcard_rw 5 2024-03-01 10:15 Remix.mp3\n"
              "-rw-rw---- 1 root sdcard_rw 5 2024-03-01 10:15 a?b.png\n"
              "-rw-rw---- 1 root sdcard_rw 5 2024-03-01 10:15 logo.png\n\n"
              "/sdcard//nuv-basic/source:\n"
              "-rw-rw---- 1 root sdcard_rw 5 2024-03-01 10:15 CON.bas\n"
              "-rw-rw---- 1 root sdcard_rw 5 2024-03-01 10:15 demo.bas\n");
    appendToDeviceIni("listing=names.txt");
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    HWND tree = run.control(1005);
    std::map<std::string, HTREEITEM> nodes = treeNodes(tree);
    // The name after the time, colon and all.
    ASSERT_TRUE(nodes.count("nuv-basic/data/Song: Remix.mp3"));
    ASSERT_TRUE(nodes.count("nuv-basic/data/Remix.mp3"));
    auto stateImage = [&](const char* path) {
        return TreeView_GetItemState(tree, nodes[path], TVIS_STATEIMAGEMASK) >> 12;
    };
    EXPECT_EQ(stateImage("nuv-basic/data/Song: Remix.mp3"), 0u);
    EXPECT_EQ(stateImage("nuv-basic/data/a?b.png"), 0u);
    EXPECT_EQ(stateImage("nuv-basic/source/CON.bas"), 0u);
    EXPECT_EQ(stateImage("nuv-basic/data/logo.png"), 1u);
    EXPECT_TRUE(visible(run.control(1012)));
    EXPECT_EQ(textOf(run.control(1012)),
              "Names this computer cannot use: Song: Remix.mp3, a?b.png, CON.bas");
    EXPECT_EQ(listEntries(run.control(1004)), (std::vector<std::string>{"CON.bas", "demo.bas"}));

    // Such a main program is listed, and never accepted.
    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    EXPECT_FALSE(IsWindowEnabled(run.control(1009)));
    command(w, 1009);
    EXPECT_EQ(currentScreen(), 4);
    ListBox_SetCurSel(run.control(1004), 1);
    command(w, 1004, LBN_SELCHANGE);
    EXPECT_TRUE(IsWindowEnabled(run.control(1009)));

    // The folder takes the files it can; the count is what is copied.
    pressSpaceOn(run, tree, nodes["nuv-basic/data"]);
    pressSpaceOn(run, tree, nodes["nuv-basic/data/a?b.png"]);
    EXPECT_EQ(stateImage("nuv-basic/data/a?b.png"), 0u);
    EXPECT_EQ(textOf(run.control(1006)), "1 folder 2 files selected");
    saveShot(w, "wizard_selection_unselectable_names");
    command(w, 1009);
    ASSERT_TRUE(gProject.projectFiles.has_value());
    EXPECT_EQ(*gProject.projectFiles,
              (std::vector<std::string>{"0nuv-basic/data/", "0nuv-basic/data/Remix.mp3",
                                        "0nuv-basic/data/logo.png"}));
    // Remix.mp3 is only in the listing: the device answers, the file fails.
    ASSERT_TRUE(waitOnWindow(run, [&] { return visible(run.control(1003)); }));
    EXPECT_EQ(textOf(run.control(1003)),
              "Error: this file could not be copied from the device: nuv-basic/data/Remix.mp3");
    EXPECT_EQ(textOf(run.control(1002)),
              "Copying files from the Acme falcon to the computer... 1 / 3");
    saveShot(w, "wizard_copy_file_not_copied");
}

// The device list found over USB is not the WiFi list: switching the kind on
// the selection screen looks for the device over WiFi.
TEST_F(WizardFiles, SwitchingTheLinkOnTheSelectionLooksForTheDeviceAgain) {
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitForSelection(run));
    chooseKind(run, 1010, kConnectionWifi);
    EXPECT_EQ(currentScreen(), 3);
    EXPECT_EQ(deviceValuesFor(kConnectionWifi).deviceName, "");
    EXPECT_FALSE(fileListFilled(kConnectionWifi));
}

// From the copy screen to the computer folder with its files not gathered:
// through the connection screen, which gathers them.
TEST_F(WizardFiles, TheComputerFolderFromTheCopyScreenGoesThroughTheConnection) {
    namespace fs = std::filesystem;
    fs::create_directories(home.path() + "nuv-basic\\source");
    writeFile(home.path() + "nuv-basic\\source\\local.bas", "PRINT 1");
    ProgramRun run(inst);
    ASSERT_TRUE(unplugBeforeTheCopy(run));
    EXPECT_EQ(textOf(run.control(1003)), "Error: the device has been unplugged!");
    ASSERT_FALSE(fileListFilled(kConnectionComputerFolder));
    chooseKind(run, 1006, kConnectionComputerFolder);
    EXPECT_EQ(currentScreen(), 3);
    ASSERT_TRUE(waitForSelection(run));
    EXPECT_EQ(listEntries(run.control(1004)), (std::vector<std::string>{"local.bas"}));
}

// Adds the window's text and a line break to the std::string at param.
BOOL CALLBACK appendWindowText(HWND window, LPARAM param) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    *reinterpret_cast<std::string*>(param) += std::string(text) + "\n";
    return TRUE;
}

// A device candidate's double click: the program is on the device, and any
// copy in the home directory is not opened (it may be missing or older, and
// the next copy overwrites it).
TEST_F(WizardFiles, ADoubleClickOnADeviceCandidateSaysWhereItIs) {
    std::vector<std::string> opened;
    setShellOpenHandler([&](const std::string& file, const std::string&) {
        opened.push_back(file);
        return true;
    });
    ProgramRun run(inst);
    startConnection(run, kConnectionUsb);
    ASSERT_TRUE(waitForSelection(run));
    HWND w = run.window();
    ListBox_SetCurSel(run.control(1004), 0);
    command(w, 1004, LBN_SELCHANGE);
    PostMessageW(w, WM_COMMAND, MAKEWPARAM(1004, LBN_DBLCLK), 0);
    HWND box = nextDialog(run);
    ASSERT_NE(box, nullptr);
    std::string shown;
    EnumChildWindows(box, appendWindowText, reinterpret_cast<LPARAM>(&shown));
    EXPECT_NE(shown.find("This program is on your device"), std::string::npos) << shown;
    saveShot(box, "wizard_selection_device_candidate");
    PostMessageW(box, WM_CLOSE, 0, 0);
    waitFor([&] { return !IsWindow(box); }, 5000);
    EXPECT_TRUE(opened.empty());
    setShellOpenHandler(nullptr);
}

} // namespace
} // namespace tansy::apptest
