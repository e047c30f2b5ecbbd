// A new user's whole road, through the real windows of the program in the
// assembled test installation (our Windows apkweld, which builds without
// Java, and bridges to the host's keytool, aapt and the adb stand-in): the
// first start, a project from a folder of the computer, its details and
// advanced settings with a keystore made through the dialogs, the real build, the APK checked with apksigner
// and aapt, the installation over USB with the launch and over WiFi, the
// project menu's build, modify and install, and a failing build with its
// message, verbose rebuild and folder. Screenshots at every step.
#include "app_program_run_win.h"
#include "device_win_support.h"
#include "result_test_support.h"

#include "app/main_window_win.h"
#include "config/settings.h"
#include "device/command_runner.h"
#include "device/visible_start.h"
#include "platform/file_dialogs_win.h"
#include "platform/shell_seam_win.h"
#include "project/build_run.h"
#include "project/certificates.h"
#include "project/project.h"
#include "project/project_file.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tansy::apptest {
namespace {

using wintest::envValue;
using wintest::fileExists;
using wintest::winPath;

// The assembled installation's folder with a trailing backslash; empty when
// the test run did not assemble one.
std::string assembledInstallation() {
    const std::string dir = envValue("TANSY_INSTALL_DIR");
    if (dir.empty()) return dir;
    std::string folder = winPath(dir);
    if (folder.back() != '\\') folder += '\\';
    return fileExists(folder + "tools\\apkweld.exe") ? folder : std::string();
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text without its line breaks: the message box joins lines with CR.
std::string oneLine(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

int listIndexOf(HWND list, const std::string& text) {
    for (int i = 0; i < ListBox_GetCount(list); ++i) {
        wchar_t entry[260] = {};
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(entry));
        std::wstring w(entry);
        if (std::string(w.begin(), w.end()) == text) return i;
    }
    return -1;
}

class Road : public ::testing::Test {
  protected:
    void SetUp() override {
        install = assembledInstallation();
        if (install.empty()) GTEST_SKIP() << "no assembled installation (run through ./dev test)";
        tools = install + "tools\\";
        // The program puts the installation's tools first on PATH; the other
        // tests' adb is the stand-in itself, not this installation's bridge.
        savedPath_ = envValue("PATH");
        savedDevice_ = envValue("TANSY_ADBEMU_DEVICE");
        savedState_ = envValue("TANSY_ADBEMU_STATE");
        // The installation's adb is the host's stand-in behind a bridge: it
        // reads its device from a host path.
        deviceHost_ =
            std::string(TANSY_BINARY_DIR) + "/road-device-" + std::to_string(GetCurrentProcessId());
        devicePath = winPath(deviceHost_) + "\\";
        std::error_code ec;
        std::filesystem::remove_all(devicePath, ec);
        std::filesystem::create_directories(devicePath + "state", ec);
        std::filesystem::copy(winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device"),
                              devicePath + "device", std::filesystem::copy_options::recursive, ec);
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", (deviceHost_ + "/device").c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", (deviceHost_ + "/state").c_str());

        // The user's folder: a main program and its library, a picture and a
        // sub-folder of levels.
        namespace fs = std::filesystem;
        fs::create_directories(home.path() + "nuv-basic\\source");
        fs::create_directories(home.path() + "nuv-basic\\data\\levels");
        writeFile(home.path() + "nuv-basic\\source\\game.bas",
                  "INCLUDE \"lib.bas\"\r\nPRINT twice(21)\r\n");
        writeFile(home.path() + "nuv-basic\\source\\lib.bas",
                  "FN.DEF twice(x)\r\n  FN.RTN x * 2\r\nFN.END\r\n");
        const std::string fixtureData =
            winPath(std::string(TANSY_SOURCE_DIR) +
                    "/tests/fixtures/device/storage/sdcard/nuv-basic/data/logo.png");
        CopyFileA(fixtureData.c_str(), (home.path() + "nuv-basic\\data\\logo.png").c_str(), FALSE);
        CopyFileA(fixtureData.c_str(), (home.path() + "icon.png").c_str(), FALSE);
        writeFile(home.path() + "nuv-basic\\data\\levels\\one.txt", "level one\r\n");

        setSaveDialogHandler(
            [this](const SaveDialogRequest& r) { return home.path() + r.proposedName; });
        setFileDialogHandler([this](const FileDialogRequest&) {
            std::string answer;
            if (!fileAnswers.empty()) {
                answer = fileAnswers.front();
                fileAnswers.erase(fileAnswers.begin());
            }
            return answer;
        });
        setColourDialogHandler([](HWND, COLORREF& colour) {
            colour = RGB(0x20, 0x40, 0x60);
            return true;
        });
        setShellOpenHandler([this](const std::string& file, const std::string& parameters) {
            opened.push_back(file + " " + parameters);
            return true;
        });
        setVisibleStartHandler([this](const std::string& program, const std::string& parameters) {
            started.push_back(program + " " + parameters);
            return true;
        });
        setMenuTracker([this](HMENU, HWND, POINT) { return menuAnswer; });
        resetProject(gProject);
        gProject.connectionKind = kConnectionUsb; // what a fresh run starts with
    }
    void TearDown() override {
        if (install.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(devicePath, ec);
        SetEnvironmentVariableA("PATH", savedPath_.c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", savedDevice_.c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", savedState_.c_str());
        setSaveDialogHandler(nullptr);
        setFileDialogHandler(nullptr);
        setColourDialogHandler(nullptr);
        setShellOpenHandler(nullptr);
        setVisibleStartHandler(nullptr);
        setMenuTracker(nullptr);
        // What this run listed and found stays with it.
        fileListOf(1).clear();
        fileListOf(3).clear();
        forgetDevice();
        resetProject(gProject);
        keystoreIdentity() = KeystoreIdentity(); // the identity is kept for a run
    }

    std::string adbLog() { return readFile(devicePath + "state\\adb.log"); }
    // The host's apksigner, not one of the program's tools, through the
    // installation's bridge under its name.
    std::string apksignerVerify(const std::string& path) {
        const std::string bridge = home.path() + "apksigner.exe";
        if (!fileExists(bridge)) CopyFileA((tools + "adb.exe").c_str(), bridge.c_str(), FALSE);
        return runCaptured(CommandLine("apksigner.exe verify -v ").quoted(path), home.path());
    }
    std::string apk() const { return home.path() + "TomJerry.apk"; }

    // The dialog that a click on control id of the main window opens.
    HWND openDialog(ProgramRun& run, int id, int code = BN_CLICKED) {
        PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(id, code), 0);
        return nextDialog(run);
    }
    void chooseInList(ProgramRun& run, int id, int entry) {
        ComboBox_SetCurSel(run.control(id), entry);
        PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(run.control(id)));
    }
    // The project menu of the first tile, answered with item.
    void projectMenu(ProgramRun& run, int item) {
        menuAnswer = item;
        command(run.window(), 1002, 2);
    }
    bool waitForOutcome(ProgramRun& run, DWORD timeout = 240000) {
        return waitOnWindow(
            run,
            [&] {
                return currentScreen() == 8 &&
                       (visible(run.control(1007)) ||
                        (visible(run.control(1004)) && visible(run.control(1003))));
            },
            timeout);
    }
    bool waitForSelectionTree(ProgramRun& run) {
        return waitOnWindow(run, [&] {
            wchar_t cls[64] = {};
            HWND tree = run.control(1005);
            if (currentScreen() != 4 || !tree) return false;
            GetClassNameW(tree, cls, 64);
            return std::wstring(cls) == WC_TREEVIEWW && visible(tree);
        });
    }

    std::string install, tools;
    TempDir appData;
    wintest::ScratchFolder home{"road home"};
    std::string devicePath; // the stand-in's device and state folders, Windows view
    std::vector<std::string> fileAnswers;
    std::vector<std::string> opened;
    std::vector<std::string> started;
    int menuAnswer = 0;

  private:
    std::string savedPath_, savedDevice_, savedState_, deviceHost_;
};

TEST_F(Road, FromTheFirstStartToAnInstalledLaunchedApp) {
    ProgramRun run(install, appData);
    HWND w = nullptr;

    //--- 1. first start: the home directory, then the projects
    ASSERT_TRUE(run.waitForScreen(1, 1006));
    w = run.window();
    saveShot(w, "road_1_first_run");
    command(w, 1003);
    EXPECT_EQ(settings().homeDirectory, home.path());
    command(w, 1006);
    ASSERT_EQ(currentScreen(), 2);
    saveShot(w, "road_1_projects");

    //--- 2. new project from a folder of the computer
    command(w, 1001, STN_CLICKED);
    ASSERT_EQ(currentScreen(), 3);
    ComboBox_SetCurSel(run.control(1008), kConnectionComputerFolder - 1);
    command(w, 1008, CBN_SELCHANGE);
    ASSERT_TRUE(waitForSelectionTree(run));
    HWND list = run.control(1004);
    const int main = listIndexOf(list, "game.bas");
    ASSERT_GE(main, 0);
    ListBox_SetCurSel(list, main);
    command(w, 1004, LBN_SELCHANGE);
    HWND tree = run.control(1005);
    std::map<std::string, HTREEITEM> nodes = treeNodes(tree);
    ASSERT_TRUE(nodes.count("nuv-basic/source/lib.bas"));
    ASSERT_TRUE(nodes.count("nuv-basic/data"));
    pressSpaceOn(run, tree, nodes["nuv-basic/source/lib.bas"]);
    pressSpaceOn(run, tree, nodes["nuv-basic/data"]);
    saveShot(w, "road_2_selection");
    command(w, 1009);
    ASSERT_EQ(currentScreen(), 6);

    //--- 3. app details and advanced settings
    SetWindowTextA(run.control(1003), "Tom & Jerry");
    SetWindowTextA(run.control(1005), "1.2");
    fileAnswers = {home.path() + "icon.png"};
    command(w, 1007);
    EXPECT_EQ(gProject.app.text(ProjectApp::iconPath), home.path() + "icon.png");
    Button_SetCheck(run.control(1009), BST_CHECKED);
    saveShot(w, "road_3_details");
    command(w, 1011);
    ASSERT_EQ(currentScreen(), 7);
    SetWindowTextA(run.control(1005), "org.tansy.tomjerry");

    HWND dialog = openDialog(run, 1020); // permissions, two by hand
    ASSERT_NE(dialog, nullptr);
    if (Button_GetCheck(GetDlgItem(dialog, 1008)) == BST_CHECKED) {
        Button_SetCheck(GetDlgItem(dialog, 1008), BST_UNCHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    }
    Button_SetCheck(GetDlgItem(dialog, 1106), BST_CHECKED); // VIBRATE
    Button_SetCheck(GetDlgItem(dialog, 1107), BST_CHECKED); // WAKE_LOCK
    saveShot(dialog, "road_3_permissions");
    pressInDialog(run, dialog, 1012);

    dialog = openDialog(run, 1019); // splash colour
    ASSERT_NE(dialog, nullptr);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1017, STN_CLICKED), 0);
    pressInDialog(run, dialog, 1013);
    EXPECT_EQ(gProject.app.text(ProjectApp::splashColor), "204060");

    dialog = openDialog(run, 1021); // console look: its background
    ASSERT_NE(dialog, nullptr);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1017, STN_CLICKED), 0);
    saveShot(dialog, "road_3_console");
    pressInDialog(run, dialog, 1013);
    EXPECT_EQ(gProject.console.text(ProjectConsole::backgroundColor), "0xff204060");

    dialog = openDialog(run, 1022); // one file copied at first start
    ASSERT_NE(dialog, nullptr);
    HWND files = GetDlgItem(dialog, 1008);
    const int level = listIndexOf(files, "nuv-basic/data/levels/one.txt");
    ASSERT_GE(level, 0);
    ListBox_SetSel(files, TRUE, level);
    pressInDialog(run, dialog, 1012);

    // A keystore created through the dialogs.
    fileAnswers = {home.path() + "tom.jks"};
    chooseInList(run, 1013, 2);
    dialog = nextDialog(run);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextA(GetDlgItem(dialog, 1008), "tom");
    SetWindowTextA(GetDlgItem(dialog, 1009), "Secret_42");
    SetWindowTextA(GetDlgItem(dialog, 1010), "Secret_42");
    pressInDialog(run, dialog, IDOK);
    dialog = nextDialog(run);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextA(GetDlgItem(dialog, 1008), "Tom Cat");
    pressInDialog(run, dialog, IDOK);
    BoxSeen created = waitForBox(run, 60000, "road_3_keystore_created");
    ASSERT_TRUE(created.shown);
    ASSERT_TRUE(fileExists(home.path() + "tom.jks"));
    EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 1);
    saveShot(w, "road_3_advanced");

    //--- 4. the build
    command(w, 1024);
    ASSERT_EQ(currentScreen(), 8);
    saveShot(w, "road_4_building");
    // The local resources may move into the app's own folder: yes.
    BoxSeen move = waitForBox(run, 60000, "road_4_move_question", 1);
    ASSERT_TRUE(move.shown);
    EXPECT_TRUE(has(move.text, "TomJerry\\data")) << move.text;
    ASSERT_TRUE(waitForOutcome(run)) << buildErrorText;
    ASSERT_TRUE(visible(run.control(1007))) << buildErrorText;
    EXPECT_EQ(textOf(run.control(1002)), "Congratulations, TomJerry.apk was successfully created! "
                                         "What do you want to do next?");
    EXPECT_TRUE(isSuccessPicture(run.control(1001)));
    saveShot(w, "road_4_success");
    ASSERT_TRUE(fileExists(apk()));
    EXPECT_TRUE(fileExists(home.path() + "TomJerry\\data\\logo.png"));
    ASSERT_TRUE(gProject.projectFiles.has_value());
    EXPECT_NE(std::find(gProject.projectFiles->begin(), gProject.projectFiles->end(),
                        "1TomJerry/data/levels/one.txt"),
              gProject.projectFiles->end());

    const std::string verify = apksignerVerify(apk());
    EXPECT_TRUE(has(verify, "Verified using v2 scheme (APK Signature Scheme v2): true")) << verify;
    const std::string badging =
        runCaptured(CommandLine("aapt dump badging ").quoted(apk()), home.path());
    EXPECT_TRUE(has(badging, "package: name='org.tansy.tomjerry' versionCode='12' "
                             "versionName='1.2'"))
        << badging;
    EXPECT_TRUE(has(badging, "application-label:'Tom & Jerry'")) << badging;
    for (const char* permission : {"android.permission.VIBRATE", "android.permission.WAKE_LOCK"})
        EXPECT_TRUE(has(badging, std::string("uses-permission: name='") + permission + "'"))
            << badging;
    const std::string entries = runCaptured(CommandLine("aapt list ").quoted(apk()), home.path());
    for (const char* asset :
         {"assets/TomJerry/source/game.bas", "assets/TomJerry/source/lib.bas",
          "assets/TomJerry/data/logo.png", "assets/TomJerry/data/levels/one.txt"})
        EXPECT_TRUE(has(entries, asset)) << asset << "\n" << entries;
    const std::string values =
        runCaptured(CommandLine("aapt dump --values resources ").quoted(apk()), home.path());
    // The file copied at first start is in the resource table's strings
    // (the load list names it relative to the app's data folder).
    const std::string strings =
        runCaptured(CommandLine("aapt dump strings ").quoted(apk()), home.path());
    EXPECT_TRUE(has(strings, ": levels/one.txt")) << strings.substr(0, 3000);
    EXPECT_TRUE(has(lower(values), "204060")) << "the splash and console colours";

    //--- 5. install over USB and launch; over WiFi
    command(w, 1005);
    BoxSeen launch = waitForBox(run, 60000, "road_5_launch_question", 1);
    ASSERT_TRUE(launch.shown);
    EXPECT_EQ(launch.text, "Application installed. Launch it on the device?");
    ASSERT_TRUE(waitFor([&] {
        return has(adbLog(), "shell am start -n org.tansy.tomjerry/org.tansy.tomjerry.Basic");
    })) << adbLog();
    // The bridge hands the stand-in the host's path of the APK.
    EXPECT_TRUE(has(adbLog(), "uninstall org.tansy.tomjerry")) << adbLog();
    EXPECT_TRUE(has(adbLog(), "TomJerry.apk")) << adbLog();
    saveShot(w, "road_5_installed_usb");
    if (wintest::whyNoWifi().empty()) {
        wintest::ScratchFolder state("road companion");
        wintest::CompanionStandIn phone(devicePath + "device", state.path());
        ASSERT_TRUE(phone.ready());
        command(w, 1004);
        BoxSeen wifi = waitForBox(run, 60000, "road_5_installed_wifi");
        ASSERT_TRUE(wifi.shown);
        EXPECT_EQ(wifi.text, "Application installed.");
        EXPECT_EQ(readFile(state.path() + "upload.bin"), readFile(apk()));
    }

    //--- 6. the project menu: build again, modify, install
    command(w, 1007);
    ASSERT_EQ(currentScreen(), 2);
    ASSERT_EQ(projectTileCount(), 1);
    saveShot(w, "road_6_projects");
    DeleteFileA(apk().c_str());
    projectMenu(run, 1); // build
    ASSERT_EQ(currentScreen(), 8);
    ASSERT_TRUE(waitForOutcome(run)) << buildErrorText;
    ASSERT_TRUE(visible(run.control(1007))) << buildErrorText;
    EXPECT_TRUE(fileExists(apk()));
    saveShot(w, "road_6_built_again");
    command(w, 1007);

    projectMenu(run, 2); // modify: the saved choices come back
    if (currentScreen() == 3) {
        // The last installation was over a link to the phone: the user
        // picks the computer folder again.
        ComboBox_SetCurSel(run.control(1008), kConnectionComputerFolder - 1);
        command(w, 1008, CBN_SELCHANGE);
    }
    ASSERT_TRUE(waitForSelectionTree(run));
    nodes = treeNodes(run.control(1005));
    ASSERT_TRUE(nodes.count("TomJerry/data/levels/one.txt")) << "the moved files are listed";
    EXPECT_EQ(ListBox_GetCurSel(run.control(1004)), listIndexOf(run.control(1004), "game.bas"));
    saveShot(w, "road_6_modify_selection");
    command(w, 1009);
    ASSERT_EQ(currentScreen(), 6);
    EXPECT_EQ(textOf(run.control(1003)), "Tom & Jerry");
    EXPECT_EQ(textOf(run.control(1005)), "1.2");
    command(w, 1011);
    ASSERT_EQ(currentScreen(), 7);
    EXPECT_EQ(textOf(run.control(1005)), "org.tansy.tomjerry");
    EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 1);
    saveShot(w, "road_6_modify_advanced");

    //--- 7. a failure: a resource of the project went missing since it was
    // chosen (a package name the builder refuses no longer gets past Next).
    const std::string movedLevel = home.path() + "TomJerry\\data\\levels\\one.txt";
    ASSERT_TRUE(DeleteFileA(movedLevel.c_str()));
    command(w, 1024);
    ASSERT_EQ(currentScreen(), 8);
    ASSERT_TRUE(waitForOutcome(run));
    ASSERT_TRUE(visible(run.control(1003))) << "the failure state";
    EXPECT_TRUE(isFailurePicture(run.control(1001)));
    saveShot(w, "road_7_failure");
    BoxSeen error = pressAndReadBox(run, 1004, "road_7_error_box");
    ASSERT_TRUE(error.shown);
    EXPECT_EQ(error.title, "apkweld error");
    EXPECT_FALSE(error.text.empty());
    EXPECT_EQ(oneLine(error.text), oneLine(buildErrorText));
    EXPECT_TRUE(has(error.text, "one.txt")) << error.text;
    command(w, 1005);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(has(started[0], "/K apkweld -v \"" + home.path() + "TomJerry.xml\"")) << started[0];
    command(w, 1006);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().rfind("explorer.exe ", 0), 0u) << opened.back();
    if (!buildDebugFolder.empty()) {
        EXPECT_EQ(opened.back(), "explorer.exe \"" + buildDebugFolder + "\"");
    }

    // Back to the details: the file put back, built, then installed from the menu.
    writeFile(movedLevel, "level one\r\n");
    command(w, 1003);
    ASSERT_EQ(currentScreen(), 6);
    command(w, 1011);
    command(w, 1024);
    ASSERT_TRUE(waitForOutcome(run)) << buildErrorText;
    ASSERT_TRUE(visible(run.control(1007))) << buildErrorText;
    command(w, 1007);
    projectMenu(run, 5); // install over USB
    ASSERT_EQ(currentScreen(), 8);
    BoxSeen again = waitForBox(run, 60000, "road_7_menu_install", 2);
    ASSERT_TRUE(again.shown);
    EXPECT_EQ(again.text, "Application installed. Launch it on the device?");
}

} // namespace
} // namespace tansy::apptest
