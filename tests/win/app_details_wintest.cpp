// The app details and advanced settings screens and their dialogs, driven
// through real window messages on the program's own window: the version
// filter, icons chosen and dropped, the defaults of Next, the advanced
// screen's texts and switches, the four settings dialogs and the certificate
// choice.
#include "app_program_run_win.h"
#include "device_win_support.h"
#include "window_driving_win.h"

#include "app/main_window_win.h"
#include "app/startup_checks_win.h"
#include "dialogs/dialogs_win.h"
#include "dialogs/selection_lists_win.h"
#include "platform/file_dialogs_win.h"
#include "project/build_run.h"
#include "project/build_script.h"
#include "project/certificates.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "config/settings.h"
#include "device/command_runner.h"
#include "ui/message_box_layout.h"
#include "ui/picture_win.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <functional>
#include <tuple>
#include <vector>

namespace tansy::apptest {
namespace {

// SetWindowTextA sends the text synchronously, so the window has handled it when this returns. The
// tests rely on the program reacting to text set this way as it reacts to typing; the version
// filter and the live labels of the advanced screen are checked right after it.
void setText(HWND control, const std::string& text) {
    SetWindowTextA(control, text.c_str());
}

// The text of a message box of the program (ANSI).
std::string boxText(HWND box) {
    // Reads the control kTextControlId inside the box through textOf. Every box of the program is
    // expected to hold its message there, so tests can compare whole messages or their starts.
    return textOf(GetDlgItem(box, kTextControlId));
}

// Closes a modal box or dialog without blocking the test thread, then waits up to 500 × 10 ms = 5
// s for it to be destroyed. If it is still there after that, the caller carries on without a
// failure.
void closeAndWait(HWND dialog) {
    // Posted, not sent: a sent WM_CLOSE would wait inside the modal loop that owns the box.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    for (int i = 0; i < 500 && IsWindow(dialog); ++i)
        Sleep(10);
}

// Changes the language on the window thread, where the settings and the screen are used.
// relabelScreen then redraws the current screen's texts in that language, so messages shown after
// this come in it.
void switchLanguage(ProgramRun& run, const char* code) {
    onWindowThread(run, [code] {
        settings().languageCode = code;
        relabelScreen();
    });
}

// A 24-bit bitmap file of the size, all grey.
void writeBmp(const std::string& path, int width, int height) {
    // Each pixel row takes 3 bytes and is padded to a multiple of 4. For width 128 that is 384
    // bytes; for width 5 it is 15 + 3 = 18, cut down to 16.
    const int row = (width * 3 + 3) & ~3;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. The zero fill leaves
    // every field not set below at 0, which includes compression 0, meaning uncompressed RGB.
    std::string bytes(static_cast<size_t>(54 + row * height), '\0');
    // Writes v little-endian, lowest byte first, as the BMP headers require.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The two-byte "BM" signature that marks a bitmap file.
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The total file size, headers and pixel rows together.
    put32(2, static_cast<uint32_t>(bytes.size()));
    // The pixel data starts right after the two headers.
    put32(10, 54);
    // The info header's size field; 40 selects the plain BITMAPINFOHEADER layout.
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height means the rows are stored bottom-up. Since every pixel is the same, the
    // row order does not matter here.
    put32(22, static_cast<uint32_t>(height));
    // One colour plane; the high byte of this two-byte field is already zero.
    bytes[26] = 1;
    // 24 bits per pixel: three bytes, one each for blue, green and red.
    bytes[28] = 24;
    // Every pixel byte, padding included, becomes 0x80. Each pixel is therefore RGB(0x80, 0x80,
    // 0x80), the grey the icon test looks for in the preview.
    for (size_t i = 54; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0x80);
    writeFile(path, bytes);
}

// The drop data the shell hands over for the files.
HGLOBAL dropOf(const std::vector<std::string>& files) {
    // Builds the file list that DROPFILES expects. Each name is followed by its own null, and one
    // more null closes the list.
    std::wstring list;
    for (const std::string& f : files)
        list += std::wstring(f.begin(), f.end()) + L'\0';
    list += L'\0';
    // GHND gives movable, zero-filled memory. Its size is the header plus the list in wide
    // characters, so the fields not set below stay zero.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the byte offset from the header to the list, which sits directly after it.
    drop->pFiles = sizeof(DROPFILES);
    // Marks the list as UTF-16, matching the wide strings copied in.
    drop->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
           list.size() * sizeof(wchar_t));
    // Unlocked before it is handed over: the receiver locks the handle again itself.
    GlobalUnlock(memory);
    return memory;
}

// Opens the details (6) and advanced (7) screens of a real program run and drives them with window
// messages. The shell's file and colour dialogs are replaced by handlers that record each request
// and answer from queues the test fills beforehand. Each test prepares gProject before the run;
// showDetails and showAdvanced put that project back just before the screen opens. Modal dialogs
// are opened with posted messages and found with nextDialog.
class DetailsScreens : public ::testing::Test {
  protected:
    // Creates the installation's tools folder and the settings folder. The ini points the APK
    // folder at home, which is why the file dialog is expected to start there.
    void SetUp() override {
        CreateDirectoryA((inst.install.path() + "tools").c_str(), nullptr);
        CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home.path() + "\r\n");
        // Every startup environment check passes, so no startup message gets in the way of the
        // screens.
        setEnvironmentChecks([](long long&) { return true; });
        // Each request is recorded in order and answered with the front of fileAnswers. With the
        // queue empty the answer is an empty path, which plays a dialog the user cancelled.
        setFileDialogHandler([this](const FileDialogRequest& r) {
            fileRequests.push_back(r);
            std::string answer;
            if (!fileAnswers.empty()) {
                answer = fileAnswers.front();
                fileAnswers.erase(fileAnswers.begin());
            }
            return answer;
        });
        // CLR_INVALID plays a cancelled colour picker: the handler returns false and leaves the
        // colour alone. Any other value is returned as the picked colour.
        setColourDialogHandler([this](HWND, COLORREF& colour) {
            if (colourAnswer == CLR_INVALID) return false;
            colour = colourAnswer;
            return true;
        });
        // Starts each test from a reset project; the tests then change gProject and copy it into
        // prepared.
        resetProject(gProject);
        // The tests write through this view and expect the screens to see the change, so clearing
        // it here empties the lists a test does not fill itself.
        SelectionListsView lists = currentSelectionLists();
        lists.items.clear();
        lists.checked.clear();
        lists.copyFlags.clear();
    }
    // Removes the handlers and checks so nothing of this fixture outlives the test.
    void TearDown() override {
        setEnvironmentChecks(nullptr);
        setFileDialogHandler(nullptr);
        setColourDialogHandler(nullptr);
    }

    // The projects screen starts a new project when it shows, so the project
    // a test prepared before the run is put back before the screen opens.
    void showDetails(ProgramRun& run) {
        // Screen 2 with its language button shows that the program has finished starting.
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        // Runs on the window thread, so the project and the screen change between two messages
        // rather than while the window is handling one.
        onWindowThread(run, [this] {
            gProject = prepared;
            showDetailsScreen();
        });
        // Checked after onWindowThread has returned, once the screen has been switched.
        ASSERT_EQ(currentScreen(), 6);
    }
    // Same steps as showDetails, ending on the advanced screen (7).
    void showAdvanced(ProgramRun& run) {
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        onWindowThread(run, [this] {
            gProject = prepared;
            showAdvancedScreen();
        });
        ASSERT_EQ(currentScreen(), 7);
    }
    // Clicks a button of the main window that opens a modal dialog, and
    // returns the dialog once it shows.
    HWND openDialog(ProgramRun& run, int id, int code = BN_CLICKED) {
        // Posted because the handler runs a modal dialog and would not return until that dialog
        // closed. nextDialog waits for the dialog to appear instead.
        PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(id, code), 0);
        return nextDialog(run);
    }

    // The program's install and settings folders for this test.
    Installation inst;
    Project prepared; // the project as the test set it up before the run
    // A scratch folder for pictures, keystores and builds; SetUp makes it the APK folder.
    wintest::ScratchFolder home{"home"};
    // Each file dialog the program asked for, in order, with title, start folder, filters and save
    // details.
    std::vector<FileDialogRequest> fileRequests;
    // Answers for the coming file dialogs, used front first; one entry per dialog the step opens.
    std::vector<std::string> fileAnswers;
    // The colour the picker returns next; CLR_INVALID makes it cancel.
    COLORREF colourAnswer = CLR_INVALID;
};

//--- screen 6 ----------------------------------------------------------------------

TEST_F(DetailsScreens, VersionFilterRestoresTheLastAcceptedText) {
    // The reset project from SetUp, unchanged.
    prepared = gProject;
    ProgramRun run(inst);
    showDetails(run);
    // The version field on the details screen.
    HWND version = run.control(1005);
    // Each case types a text and gives the text the field must show afterwards. The field keeps
    // state between cases, so their order matters. "1.2a" and "1.." are refused and fall back to
    // "1.2", the last text accepted; "1." and ".5." are kept as typed.
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"1.2", "1.2"}, {"1.2a", "1.2"}, {"1..", "1.2"}, {"1.", "1."}, {".5.", ".5."}};
    for (const Case& c : cases) {
        setText(version, c.typed);
        // Lets the window handle what the text change queued before the field is read back.
        settle(run.window());
        EXPECT_EQ(textOf(version), c.shown) << c.typed;
    }
    // Previous stores the version as "0.5".
    setText(run.control(1003), "My Game");
    // The field still holds ".5.", the last case; the test expects Previous to store it as "0.5".
    command(run.window(), 1010);
    EXPECT_EQ(gProject.app.text(ProjectApp::versionName), "0.5");
    EXPECT_EQ(gProject.app.text(ProjectApp::appName), "My Game");
    // Previous leads back to screen 4.
    EXPECT_EQ(currentScreen(), 4);
}

TEST_F(DetailsScreens, IconsChosenAndDropped) {
    // One bitmap per outcome: a square one is accepted, a wide one is refused for its shape, and
    // the text file is refused as no image.
    writeBmp(home.path() + "square.bmp", 128, 128);
    writeBmp(home.path() + "wide.bmp", 128, 96);
    writeFile(home.path() + "notes.txt", "not a picture");
    prepared = gProject;
    ProgramRun run(inst);
    showDetails(run);
    // The message label of the icon choice; it stays hidden while nothing has been refused.
    HWND w = run.control(1012);
    EXPECT_FALSE(visible(w));

    // The file dialog opened by the next click answers with the square bitmap.
    fileAnswers = {home.path() + "square.bmp"};
    command(run.window(), 1007);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].title, "Tansy APK");
    EXPECT_EQ(fileRequests[0].startFolder, home.path());
    // The filter list is pinned by its count and one pattern. The fifth pair shows the patterns of
    // one format joined by semicolons in a single entry.
    EXPECT_EQ(fileRequests[0].filters.size(), 23u);
    EXPECT_EQ(fileRequests[0].filters[4].second, "*.JPG;*.JIF");
    EXPECT_EQ(gProject.app.text(ProjectApp::iconPath), home.path() + "square.bmp");
    EXPECT_FALSE(visible(w));
    // The grey that writeBmp fills in, read inside the preview: the chosen picture has been drawn
    // there.
    EXPECT_EQ(picturePixel(run.control(1013), 36, 36), RGB(0x80, 0x80, 0x80));

    // The files of one drop and the message the label must then show.
    struct Drop {
        std::vector<std::string> files;
        const char* message;
    } drops[] = {
        {{home.path() + "wide.bmp"}, "Please use a square image"},
        {{home.path() + "notes.txt"}, "Not a valid image format"},
        {{home.path() + "square.bmp", home.path() + "wide.bmp", home.path() + "notes.txt"},
         "Please only drop 1 image"},
    };
    // No drop here is taken: each one shows its message and leaves the square icon chosen earlier
    // in place.
    for (const Drop& d : drops) {
        // Sent, so the drop has been handled when the checks run. The memory handle goes in
        // wParam, as the shell hands it over.
        SendMessageW(run.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(d.files)), 0);
        EXPECT_TRUE(visible(w)) << d.message;
        EXPECT_EQ(textOf(w), d.message);
        EXPECT_EQ(gProject.app.text(ProjectApp::iconPath), home.path() + "square.bmp");
    }
    saveShot(run.window(), "app_details_three_dropped");

    // Default hides the message and clears the chosen icon.
    command(run.window(), 1008); // Default
    EXPECT_FALSE(visible(w));
    EXPECT_EQ(gProject.app.text(ProjectApp::iconPath), "");
    fileAnswers = {""}; // a cancelled dialog changes nothing
    // A click on the preview picture opens the file dialog as well, which makes the second
    // recorded request.
    command(run.window(), 1013, STN_CLICKED);
    EXPECT_EQ(fileRequests.size(), 2u);
    EXPECT_EQ(gProject.app.text(ProjectApp::iconPath), "");
}

TEST_F(DetailsScreens, NextFillsTheDefaultsOnceAndFollowsTheCheckBox) {
    prepared = gProject;
    ProgramRun run(inst);
    showDetails(run);
    // Only name and version are typed; Next fills the other fields from them.
    setText(run.control(1003), "My Game");
    setText(run.control(1005), "1.0");
    saveShot(run.window(), "app_details_filled");
    // Next on the details screen.
    command(run.window(), 1011);
    EXPECT_EQ(currentScreen(), 8); // the check box is clear: straight to the build
    // The values the test expects from "My Game" and "1.0": a folder without the space, the
    // package under com.nuv, and console texts built from the name.
    EXPECT_EQ(gProject.app.text(ProjectApp::versionCode), "0010");
    EXPECT_EQ(gProject.app.text(ProjectApp::appFolder), "MyGame");
    EXPECT_EQ(gProject.app.text(ProjectApp::packageName), "com.nuv.MyGame");
    EXPECT_EQ(gProject.console.text(ProjectConsole::consoleTitle), "My Game Program Output");
    EXPECT_EQ(gProject.console.text(ProjectConsole::inputPrompt), "My Game Text Input");

    // Shown again, the screen keeps the stored name.
    onWindowThread(run, [] { showDetailsScreen(); });
    EXPECT_EQ(textOf(run.control(1003)), "My Game");
    setText(run.control(1003), "Renamed");
    // Ticking this box makes Next go to the advanced screen instead of the build.
    Button_SetCheck(run.control(1009), BST_CHECKED);
    command(run.window(), 1011);
    EXPECT_EQ(currentScreen(), 7);
    EXPECT_EQ(gProject.app.value(ProjectApp::advancedSettings), 1);
    // Renaming does not refill the package and folder: defaults are made only on the first Next.
    EXPECT_EQ(gProject.app.text(ProjectApp::packageName), "com.nuv.MyGame");
    EXPECT_EQ(gProject.app.text(ProjectApp::appFolder), "MyGame");
    // The advanced screen's heading follows the new name and the version.
    EXPECT_EQ(textOf(run.control(1001)), "Renamed 1.0 advanced settings");
}

//--- screen 7 ----------------------------------------------------------------------

TEST_F(DetailsScreens, AdvancedTextsFollowTheFolderAndPreviousKeepsTheOldValues) {
    // A project with name, version, folder and package set, as a first Next would have left it.
    gProject.app.setText(ProjectApp::appName, "My Game");
    gProject.app.setText(ProjectApp::versionName, "1.0");
    gProject.app.setText(ProjectApp::appFolder, "MyGame");
    gProject.app.setText(ProjectApp::packageName, "com.nuv.MyGame");
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // The storage labels quote the app folder; they change while the folder field is typed in.
    EXPECT_EQ(textOf(run.control(1016)), "Create \"sdcard/MyGame/data\" at installation");
    EXPECT_EQ(textOf(run.control(1007)), "app.vcode");
    // The certificate list starts on its first entry. Entry 1 is used later to choose an existing
    // keystore and entry 2 to create one.
    EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 0);
    wchar_t entry[64] = {};
    SendMessageW(run.control(1013), CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::wstring(entry), L"Create a new one");
    EXPECT_FALSE(IsWindowEnabled(run.control(1022))); // nothing selected
    // No settle is needed: setting the text is handled at once, and the labels change with it.
    setText(run.control(1003), "Typed");
    EXPECT_EQ(textOf(run.control(1016)), "Create \"sdcard/Typed/data\" at installation");
    EXPECT_EQ(textOf(run.control(1017)), "Create \"sdcard/Typed/databases\" at installation");
    // A package typed here must not survive Previous.
    setText(run.control(1005), "org.other");
    saveShot(run.window(), "app_advanced_settings");
    // Previous stores nothing of this screen.
    command(run.window(), 1023);
    EXPECT_EQ(currentScreen(), 6);
    EXPECT_EQ(gProject.app.text(ProjectApp::packageName), "com.nuv.MyGame");
    EXPECT_EQ(gProject.app.text(ProjectApp::appFolder), "MyGame");

    // Shown again, the package field shows the stored package, not "org.other".
    onWindowThread(run, [] { showAdvancedScreen(); });
    EXPECT_EQ(textOf(run.control(1005)), "com.nuv.MyGame");
    setText(run.control(1005), "com.nuv.Other");
    setText(run.control(1007), "12");
    Button_SetCheck(run.control(1018), BST_CHECKED);
    // Next stores the fields of this screen and goes to the build screen (8).
    command(run.window(), 1024);
    EXPECT_EQ(currentScreen(), 8);
    EXPECT_EQ(gProject.app.text(ProjectApp::packageName), "com.nuv.Other");
    EXPECT_EQ(gProject.app.text(ProjectApp::versionCode), "12");
    EXPECT_EQ(gProject.app.value(ProjectApp::autoStart), 1);
}

// Names users give their apps ("2048", "3D Snake", a name in another script)
// once made defaults the builder always refused.
TEST_F(DetailsScreens, DefaultsOfCommonNamesGoStraightToTheBuild) {
    // The name and version typed, then the folder, package and version code the test expects. The
    // last case has no letters or digits, and the folder and package fall back to a generated name
    // the test pins.
    struct Case {
        const char* name;
        const char* version;
        const char* folder;
        const char* package;
        const char* code;
    } cases[] = {
        {"2048", "1.0", "2048", "com.nuv.app2048", "0010"},
        {"3D Snake", "1234567890", "3DSnake", "com.nuv.app3DSnake", "123456789"},
        {"!!!", "1", "App6DD07555", "com.nuv.App6DD07555", "0001"},
    };
    prepared = gProject;
    ProgramRun run(inst);
    showDetails(run);
    // The project is reset and the screen reopened for each case. Defaults are filled only once,
    // so a kept project would carry the previous case's values forward.
    for (const Case& c : cases) {
        onWindowThread(run, [] {
            resetProject(gProject);
            showDetailsScreen();
        });
        setText(run.control(1003), c.name);
        setText(run.control(1005), c.version);
        // Posted: if a message box did come up, a sent click would not return until it closed.
        PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
        // Waits up to 1000 ms for any dialog; none may come.
        EXPECT_EQ(nextDialog(run, nullptr, 1000), nullptr) << c.name << ": nothing to tell";
        // Polls on the window thread until the build screen shows.
        ASSERT_TRUE(waitOnWindow(run, [] { return currentScreen() == 8; })) << c.name;
        EXPECT_EQ(gProject.app.text(ProjectApp::appFolder), c.folder);
        EXPECT_EQ(gProject.app.text(ProjectApp::packageName), c.package);
        EXPECT_EQ(gProject.app.text(ProjectApp::versionCode), c.code);
    }
}

// Values kept from a project saved before (or an earlier pass) that the
// builder would refuse: Next says what to change, in the user's language,
// and leads to the screen where it is changed; no build starts.
TEST_F(DetailsScreens, NextSaysWhatToChangeBeforeAnyBuild) {
    // The stored package has a part that starts with a digit, which Next refuses even though it
    // was kept from before.
    gProject.app.setText(ProjectApp::appName, "3D Snake");
    gProject.app.setText(ProjectApp::versionName, "1.0");
    gProject.app.setText(ProjectApp::packageName, "com.nuv.3DSnake");
    prepared = gProject;
    ProgramRun run(inst);
    showDetails(run);
    // Next is posted, since the refusal box is modal.
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
    HWND box = nextDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box), "Each part of the package name \"com.nuv.3DSnake\" must start with a "
                            "letter A to Z: put a letter before a part that starts with a digit or "
                            "_, as in com.nuv.app2048.");
    saveShot(box, "app_details_package_refused");
    closeAndWait(box);
    // After the box the advanced screen opens, with the refused package in its field for the user
    // to change.
    ASSERT_TRUE(waitOnWindow(run, [] { return currentScreen() == 7; }));
    EXPECT_EQ(textOf(run.control(1005)), "com.nuv.3DSnake");

    // The advanced screen checks each field with the builder's rules.
    struct Case {
        int id;
        const char* value;
        const char* message;
    } cases[] = {
        {1003, "", "The app folder is empty. Enter a simple folder name, such as MyGame."},
        {1003, "a/b", "The app folder \"a/b\" cannot be used: it must be one plain folder name"},
        {1005, "MyGame", "The package name \"MyGame\" needs at least two parts"},
        {1005, "com..x", "The package name \"com..x\" has an empty part"},
        {1005, "com.nuv.My Game", "The package name \"com.nuv.My Game\" may only hold"},
        {1007, "1234567890",
         "The version code \"1234567890\" must be a whole number of 1 to 9 "
         "digits, such as 10."},
        {1007, "", "The version code \"\" must be a whole number"},
    };
    // Valid values go into all three fields first, so each case spoils only its own field.
    for (const Case& c : cases) {
        setText(run.control(1003), "Snake");
        setText(run.control(1005), "com.nuv.Snake");
        setText(run.control(1007), "10");
        setText(run.control(c.id), c.value);
        PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1024, BN_CLICKED), 0);
        box = nextDialog(run);
        ASSERT_NE(box, nullptr) << c.value;
        // rfind with position 0 only matches at the start, so this checks that the box text begins
        // with the message.
        EXPECT_EQ(boxText(box).rfind(c.message, 0), 0u) << boxText(box);
        // A screenshot of one folder refusal, the case "a/b".
        if (c.id == 1003 && *c.value) saveShot(box, "app_advanced_folder_refused");
        closeAndWait(box);
        settle(run.window());
        EXPECT_EQ(currentScreen(), 7) << c.value;
        // GetFocus only reports focus for the calling thread's queue, so it is read on the window
        // thread.
        HWND focused = nullptr;
        onWindowThread(run, [&focused] { focused = GetFocus(); });
        // After a refusal the offending field has the focus.
        EXPECT_EQ(focused, run.control(c.id)) << c.value;
        // A refusal stores no field: the package kept from before is still in the project.
        EXPECT_EQ(gProject.app.text(ProjectApp::packageName), "com.nuv.3DSnake")
            << "nothing stored";
    }

    // In the user's language.
    switchLanguage(run, "FR");
    // Only the package is wrong here, so the box shows the package message in French.
    setText(run.control(1003), "Snake");
    setText(run.control(1005), "com.nuv.3DSnake");
    setText(run.control(1007), "10");
    saveShot(run.window(), "app_advanced_settings_french");
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1024, BN_CLICKED), 0);
    box = nextDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box).rfind("Chaque partie du nom du package \"com.nuv.3DSnake\" doit "
                                 "commencer par une lettre de A \xE0 Z",
                                 0),
              0u)
        << boxText(box);
    saveShot(box, "app_advanced_package_refused_french");
    closeAndWait(box);
    // Back to English for the rest of the test.
    switchLanguage(run, "EN");

    // A letter put before the digit makes the package acceptable; Next goes to the build screen
    // and stores it.
    setText(run.control(1005), "com.nuv.app3DSnake");
    command(run.window(), 1024);
    EXPECT_EQ(currentScreen(), 8);
    EXPECT_EQ(gProject.app.text(ProjectApp::packageName), "com.nuv.app3DSnake");
}

// The builder takes at most 9 digits; letters pasted into the field are
// refused as typed ones are.
TEST_F(DetailsScreens, VersionCodeFieldTakesNineDigitsAndNoPastedLetters) {
    // Starts from a valid two-digit code.
    gProject.app.setText(ProjectApp::versionCode, "10");
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    HWND edit = run.control(1007);
    // The edit takes at most nine characters.
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 9);
    setText(edit, "12");
    setText(edit, "12ab"); // as a paste leaves it
    // The letters are refused after the fact and the field falls back to "12", the last text
    // accepted.
    settle(run.window());
    EXPECT_EQ(textOf(edit), "12");
    // Nine digits, the most the field allows, are kept.
    setText(edit, "123456789");
    settle(run.window());
    EXPECT_EQ(textOf(edit), "123456789");
}

TEST_F(DetailsScreens, HardwareAccelerationWarnsOnTickOnly) {
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // The box is ticked before the click is posted, as a real click would leave it, so the handler
    // sees it ticked.
    Button_SetCheck(run.control(1014), BST_CHECKED);
    HWND box = openDialog(run, 1014);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(test::windowText(box), L"Activate Hardware Acceleration");
    saveShot(box, "app_advanced_acceleration_warning");
    // Waits up to 5 s for the warning box to go.
    PostMessageW(box, WM_CLOSE, 0, 0);
    for (int i = 0; i < 500 && IsWindow(box); ++i)
        Sleep(10);
    // With the box cleared, the same click must bring no dialog within 500 ms.
    Button_SetCheck(run.control(1014), BST_UNCHECKED);
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    EXPECT_EQ(nextDialog(run, nullptr, 500), nullptr);
}

TEST_F(DetailsScreens, CopyButtonNeedsASelectedFile) {
    // The lists' items and values, and whether the copy button must be enabled. Only the third
    // case, where the file entry has -1 and the folder 0, enables it.
    struct Case {
        std::vector<std::string> items;
        std::vector<int> checked;
        bool enabled;
    } cases[] = {
        {{"nuv-basic/", "nuv-basic/data/"}, {-1, -1}, false},
        {{"nuv-basic/", "nuv-basic/a.png"}, {-1, 0}, false},
        {{"nuv-basic/", "nuv-basic/a.png"}, {0, -1}, true},
    };
    prepared = gProject;
    ProgramRun run(inst);
    // Only startup is awaited; the advanced screen is shown again for each case, after the lists
    // have been set.
    ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
    for (const Case& c : cases) {
        SelectionListsView lists = currentSelectionLists();
        lists.items = c.items;
        lists.checked = c.checked;
        // One zero flag for each item, so the lists stay the same length.
        lists.copyFlags.assign(c.items.size(), 0);
        onWindowThread(run, [] { showAdvancedScreen(); });
        EXPECT_EQ(IsWindowEnabled(run.control(1022)) != FALSE, c.enabled);
    }
}

//--- the dialogs -------------------------------------------------------------------

TEST_F(DetailsScreens, ConsoleDialogPreviewsResetsAndStores) {
    // The colour in upper-case hex, to see what OK writes back.
    gProject.console.setText(ProjectConsole::fontColor, "0xff12AB3C");
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // A copy, to check that Cancel leaves every byte of the console settings as it was.
    const ProjectConsole before = gProject.console;

    HWND dialog = openDialog(run, 1021);
    ASSERT_NE(dialog, nullptr);
    // The preview picture of the console dialog.
    HWND preview = GetDlgItem(dialog, 1018);
    SIZE size = pictureSize(preview);
    EXPECT_EQ(size.cy > size.cx, true);
    // Upright: text on top, the empty area at the bottom.
    EXPECT_EQ(picturePixel(preview, 5, size.cy - 3), RGB(0, 100, 120));
    // Fixed Reverse Portrait turns it upside down.
    ComboBox_SetCurSel(GetDlgItem(dialog, 1010), 4);
    // Setting the selection in code sends no notification, so the dialog is told of the change by
    // hand.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1010, CBN_SELENDOK), 0);
    preview = GetDlgItem(dialog, 1018);
    size = pictureSize(preview);
    // Turned upside down, the empty area's colour is at the top and no longer at the bottom.
    EXPECT_EQ(picturePixel(preview, 5, 2), RGB(0, 100, 120));
    EXPECT_NE(picturePixel(preview, 5, size.cy - 3), RGB(0, 100, 120));
    saveShot(dialog, "dialog_console_reverse_portrait");
    // Fixed Landscape: wide and upright.
    ComboBox_SetCurSel(GetDlgItem(dialog, 1010), 1);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1010, CBN_SELENDOK), 0);
    size = pictureSize(GetDlgItem(dialog, 1018));
    // A landscape preview is wider than it is high.
    EXPECT_GT(size.cx, size.cy);
    // Reset, then Cancel: nothing changes.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    // Cancel (1014) closes the dialog; pressInDialog returns once it has been handled.
    pressInDialog(run, dialog, 1014);
    EXPECT_EQ(gProject.console.bytes, before.bytes);

    // OK without a change writes the colours back in lower case.
    dialog = openDialog(run, 1021);
    ASSERT_NE(dialog, nullptr);
    // OK (1013) with nothing changed.
    pressInDialog(run, dialog, 1013);
    // The colour read in upper case is written back in lower case.
    EXPECT_EQ(gProject.console.text(ProjectConsole::fontColor), "0xff12ab3c");

    // A picked colour is stored.
    dialog = openDialog(run, 1021);
    // The next colour picker answers red.
    colourAnswer = RGB(255, 0, 0);
    // A click on the colour picture opens the picker, which the fixture answers.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1017, STN_CLICKED), 0);
    saveShot(dialog, "dialog_console_red_background");
    pressInDialog(run, dialog, 1013);
    // Red is stored as 0xff followed by its six hex digits, the form the font colour uses too.
    EXPECT_EQ(gProject.console.text(ProjectConsole::backgroundColor), "0xffff0000");
}

TEST_F(DetailsScreens, SplashDialogStoresItsValuesOnOkOnly) {
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // A copy, to compare byte for byte after Cancel.
    const ProjectApp before = gProject.app;
    HWND dialog = openDialog(run, 1019);
    ASSERT_NE(dialog, nullptr);
    // The splash time slider starts at 3.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1020, TBM_GETPOS, 0, 0), 3);
    saveShot(dialog, "dialog_splash_default");
    // TBM_SETPOS does not notify, so the WM_HSCROLL a real move would send is sent by hand, with
    // the slider as lParam.
    SendDlgItemMessageW(dialog, 1020, TBM_SETPOS, TRUE, 20);
    SendMessageW(dialog, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1020)));
    Button_SetCheck(GetDlgItem(dialog, 1008), BST_CHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    // Ticking 1008 enables the text field next to it.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1010)));
    // A long text, kept for the screenshot that follows.
    setText(GetDlgItem(dialog, 1010), "Supercalifragilisticexpialidocious loading");
    saveShot(dialog, "dialog_splash_popup");
    pressInDialog(run, dialog, 1014); // Cancel
    // Cancel stores neither the slider, the tick nor the text.
    EXPECT_EQ(gProject.app.bytes, before.bytes);

    dialog = openDialog(run, 1019);
    // With the slider at 1, the test expects 500 stored as the splash time.
    SendDlgItemMessageW(dialog, 1020, TBM_SETPOS, TRUE, 1);
    SendMessageW(dialog, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1020)));
    colourAnswer = RGB(0, 100, 120);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1017, STN_CLICKED), 0);
    pressInDialog(run, dialog, 1013);
    EXPECT_EQ(gProject.app.value(ProjectApp::splashTime), 500);
    // Stored as RRGGBB hex without a prefix: 0 → 00, 100 → 64, 120 → 78.
    EXPECT_EQ(gProject.app.text(ProjectApp::splashColor), "006478");
}

TEST_F(DetailsScreens, PermissionsDialogCaptionsAutodetectAndSelectAll) {
    // The source counts as analysed and every one of the first ten permissions is set.
    gProject.sourceAnalysed = true;
    for (int row = 0; row < 10; ++row)
        gProject.app.setValue(ProjectApp::permission(row), 1);
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    const ProjectApp before = gProject.app;
    HWND dialog = openDialog(run, 1020);
    ASSERT_NE(dialog, nullptr);
    // Row 0's check box has this caption and cannot be changed by hand; row 1 can.
    EXPECT_EQ(textOf(GetDlgItem(dialog, 1100)), "Write external storage");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1100)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1101)));
    // Autodetect starts cleared.
    EXPECT_EQ(Button_GetCheck(GetDlgItem(dialog, 1008)), BST_UNCHECKED);
    saveShot(dialog, "dialog_permissions");
    // Autodetect (no main program: row 0 only), then Cancel.
    Button_SetCheck(GetDlgItem(dialog, 1008), BST_CHECKED);
    // Ticking autodetect disables row 1 and clears it.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1101)));
    EXPECT_EQ(Button_GetCheck(GetDlgItem(dialog, 1101)), BST_UNCHECKED);
    // Here 1013 is the dialog's Cancel, so nothing of the autodetect is stored.
    pressInDialog(run, dialog, 1013);
    EXPECT_EQ(gProject.app.bytes, before.bytes);
    // Autodetect in a cancelled dialog leaves sourceAnalysed as it was.
    EXPECT_TRUE(gProject.sourceAnalysed);

    // 10 ticked: all; then 21 ticked: row 0 only.
    dialog = openDialog(run, 1020);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    EXPECT_EQ(Button_GetCheck(GetDlgItem(dialog, 1120)), BST_CHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
    EXPECT_EQ(Button_GetCheck(GetDlgItem(dialog, 1100)), BST_CHECKED);
    EXPECT_EQ(Button_GetCheck(GetDlgItem(dialog, 1101)), BST_UNCHECKED);
    // Row 5 ticked by hand after the second press, then OK (1012).
    Button_SetCheck(GetDlgItem(dialog, 1105), BST_CHECKED);
    pressInDialog(run, dialog, 1012);
    EXPECT_EQ(gProject.app.value(ProjectApp::permission(0)), 1);
    EXPECT_EQ(gProject.app.value(ProjectApp::permission(1)), 0);
    // Rows 0 and 5 stored ticked, row 1 not.
    EXPECT_EQ(gProject.app.value(ProjectApp::permission(5)), 1);
}

TEST_F(DetailsScreens, CopyDialogListsFilesAndRebuildsTheProjectFiles) {
    SelectionListsView lists = currentSelectionLists();
    // One folder and three files; only b.wav is marked for copying.
    lists.items = {"nuv-basic/data/", "nuv-basic/data/a.png", "nuv-basic/data/b.wav",
                   "nuv-basic/data/c.txt"};
    lists.checked = {-1, -1, -1, -1};
    lists.copyFlags = {0, 0, 1, 0};
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // The copy button is enabled because the lists hold files.
    ASSERT_TRUE(IsWindowEnabled(run.control(1022)));
    HWND dialog = openDialog(run, 1022);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1008);
    // The folder is not listed: only the three files.
    EXPECT_EQ(ListBox_GetCount(list), 3);
    // b.wav, the marked file, starts selected.
    EXPECT_EQ(ListBox_GetSelCount(list), 1);
    wchar_t entry[64] = {};
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::wstring(entry), L"nuv-basic/data/a.png");
    saveShot(dialog, "dialog_copy_to_storage");
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0); // 1 of 3: select all
    EXPECT_EQ(ListBox_GetSelCount(list), 3);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0); // 3 of 3: clear
    EXPECT_EQ(ListBox_GetSelCount(list), 0);
    // Only c.txt, at index 2, ends up selected.
    ListBox_SetSel(list, TRUE, 2);
    // OK rebuilds the project's file list from the selection.
    pressInDialog(run, dialog, 1012);
    ASSERT_TRUE(gProject.projectFiles.has_value());
    // Each entry gets a prefix, 1 for copy and 0 otherwise; the folder is kept with 0. c.txt gets
    // 1, and b.wav, marked before but cleared by the second press, gets 0.
    EXPECT_EQ(*gProject.projectFiles,
              (std::vector<std::string>{"0nuv-basic/data/", "0nuv-basic/data/a.png",
                                        "0nuv-basic/data/b.wav", "1nuv-basic/data/c.txt"}));
}

//--- certificates ---------------------------------------------------------------

TEST_F(DetailsScreens, EveryCancelOfTheCertificateChoiceLeavesTheDefault) {
    // The app name gives the save dialog its proposed file name, "My Game.jks".
    gProject.app.setText(ProjectApp::appName, "My Game");
    // A file that exists, chosen to open and also to make the replace question appear.
    writeFile(home.path() + "exists.jks", "x");
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    HWND list = run.control(1013);
    // Selects a certificate entry as the user would, posting the notification with the combo box
    // as lParam.
    auto choose = [&](int entry) {
        ComboBox_SetCurSel(list, entry);
        PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1013, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(list));
    };
    // After the window has settled, the first entry is selected again and no keystore is stored.
    auto expectDefault = [&](const char* step) {
        settle(run.window());
        EXPECT_EQ(ComboBox_GetCurSel(list), 0) << step;
        EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), "") << step;
    };
    // Waits for the next dialog and cancels it, then waits up to 5 s for it to go.
    auto cancelNextDialog = [&](const char* step) {
        HWND d = nextDialog(run);
        ASSERT_NE(d, nullptr) << step;
        PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        for (int i = 0; i < 500 && IsWindow(d); ++i)
            Sleep(10);
    };

    fileAnswers = {""};
    // Entry 1 opens a file dialog; the empty answer cancels it.
    choose(1);
    expectDefault("open dialog cancelled");
    fileAnswers = {home.path() + "exists.jks"};
    choose(1);
    // An existing file leads to the credentials dialog, cancelled here.
    cancelNextDialog("credentials of use");
    expectDefault("credentials cancelled");

    fileAnswers = {""};
    choose(2);
    expectDefault("save dialog cancelled");
    // Two open requests, then this save request.
    ASSERT_GE(fileRequests.size(), 3u);
    EXPECT_TRUE(fileRequests.back().save);
    EXPECT_EQ(fileRequests.back().proposedName, "My Game.jks");
    fileAnswers = {home.path() + "exists.jks"};
    // Creating over an existing file first asks whether to replace it.
    choose(2);
    HWND question = nextDialog(run);
    ASSERT_NE(question, nullptr);
    saveShot(question, "certificate_replace_question");
    // Closing the question counts as No: the file stays and nothing is chosen.
    PostMessageW(question, WM_CLOSE, 0, 0);
    for (int i = 0; i < 500 && IsWindow(question); ++i)
        Sleep(10);
    expectDefault("replace question closed");
    EXPECT_TRUE(wintest::fileExists(home.path() + "exists.jks"));

    // A new name: credentials, then identity.
    fileAnswers = {home.path() + "new.jks"};
    choose(2);
    HWND credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    setText(GetDlgItem(credentials, 1008), "me");
    setText(GetDlgItem(credentials, 1009), "Secret_42");
    setText(GetDlgItem(credentials, 1010), "Secret_42");
    saveShot(credentials, "certificate_credentials");
    PostMessageW(credentials, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    for (int i = 0; i < 500 && IsWindow(credentials); ++i)
        Sleep(10);
    HWND identity = nextDialog(run);
    ASSERT_NE(identity, nullptr);
    // The identity dialog opens with this name filled in.
    EXPECT_EQ(textOf(GetDlgItem(identity, 1008)), "Sample Name");
    saveShot(identity, "certificate_identity");
    PostMessageW(identity, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    for (int i = 0; i < 500 && IsWindow(identity); ++i)
        Sleep(10);
    expectDefault("identity cancelled");
    // Cancelling the identity creates no keystore.
    EXPECT_FALSE(wintest::fileExists(home.path() + "new.jks"));
}

TEST_F(DetailsScreens, CredentialsDialogRefusesBadPasswordsWithAMessage) {
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // The two passwords typed and the message each refusal shows.
    struct Case {
        const char* password;
        const char* confirmation;
        const char* message;
    } cases[] = {
        {"", "", "You need to specify non-empty Alias and Password"},
        {"abc", "abd", "Passwords don't match"},
        {"a b", "a b",
         "Certificate passwords can only contain characters A to Z, a to z, 0 to 9 "
         "and _ $ #"},
        {"abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345",
         "Certificate passwords can be at most 31 characters long"},
    };
    // The dialog runs modally on the window's thread while the test drives it.
    std::function<void()> open = [] { showCredentialsDialog(mainWindow(), true); };
    runOnWindowThread(run, open, false);
    HWND dialog = nextDialog(run);
    ASSERT_NE(dialog, nullptr);
    saveShot(dialog, "certificate_credentials_retry");
    // The alias is set once; every case fills only the two password fields.
    setText(GetDlgItem(dialog, 1008), "me");
    for (const Case& c : cases) {
        setText(GetDlgItem(dialog, 1009), c.password);
        setText(GetDlgItem(dialog, 1010), c.confirmation);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Waits up to 5 s for the refusal box.
        HWND box = nextDialog(run, dialog, 5000);
        ASSERT_NE(box, nullptr) << c.message;
        EXPECT_EQ(test::windowText(box), L"Certificate");
        bool sawText = false;
        // The message is looked for in every child of the box, so it is found whichever child
        // holds it.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (textOf(child).find(c.message) != std::string::npos) sawText = true;
        }
        EXPECT_TRUE(sawText) << c.message;
        PostMessageW(box, WM_CLOSE, 0, 0);
        for (int i = 0; i < 500 && IsWindow(box); ++i)
            Sleep(10);
        // After every refusal the credentials dialog stays open for another try.
        EXPECT_TRUE(IsWindow(dialog)) << c.message;
    }
    // The length limit in the user's language.
    switchLanguage(run, "FR");
    // The last case's 32-character password is still in both fields, so OK shows the length
    // message, now in French.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND box = nextDialog(run, dialog, 5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box),
              "Les mots de passe de certificat peuvent compter au plus 31 caract\xE8res");
    saveShot(box, "certificate_password_too_long_french");
    closeAndWait(box);
    switchLanguage(run, "EN");
    // Cancel at the end.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    for (int i = 0; i < 500 && IsWindow(dialog); ++i)
        Sleep(10);
    settle(run.window());
    // None of the passwords tried was stored.
    EXPECT_EQ(gProject.app.text(ProjectApp::keystorePassword), "");
}

// The tools of the assembled installation, first on PATH as the program puts
// them: apkweld, which the dialogs run, and keytool (a bridge to the host's),
// which only the tests use to make and list keystores; empty when there is none.
std::string installationTools() {
    // Without TANSY_INSTALL_DIR there is nothing to use, and the empty result makes the callers
    // skip.
    std::string dir = wintest::envValue("TANSY_INSTALL_DIR");
    if (dir.empty()) return dir;
    std::string tools = wintest::winPath(dir);
    // The folder is built with exactly one backslash before "tools\".
    if (tools.back() != '\\') tools += '\\';
    tools += "tools\\";
    // Both tools are needed: apkweld for the program, keytool for the tests.
    if (!wintest::fileExists(tools + "apkweld.exe") || !wintest::fileExists(tools + "keytool.exe"))
        return {};
    const std::string path = wintest::envValue("PATH");
    // Put first only if it is not first already, so calls from several tests do not grow PATH.
    // Programs started from this process inherit the change.
    if (path.rfind(tools, 0) != 0) SetEnvironmentVariableA("PATH", (tools + ";" + path).c_str());
    return tools;
}

// Posts the button and waits up to 1000 × 10 ms = 10 s for the dialog to go, allowing for work
// started by the press.
void pressAndWait(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    for (int i = 0; i < 1000 && IsWindow(dialog); ++i)
        Sleep(10);
}

TEST_F(DetailsScreens, KeystoreCreatedByApkweldThenUsedAfterAWrongPassword) {
    // Needs the assembled installation's tools; without them the test is skipped.
    if (installationTools().empty()) GTEST_SKIP() << "no assembled installation with apkweld";
    // A folder with a space, to check that the path is passed whole to apkweld.
    CreateDirectoryA((home.path() + "my keys").c_str(), nullptr);
    const std::string keystore = home.path() + "my keys\\My Game.jks";
    gProject.app.setText(ProjectApp::appName, "My Game");
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    HWND list = run.control(1013);

    // Create a new one, named with spaces in its folder.
    fileAnswers = {keystore};
    // Entry 2 creates a new keystore; the file dialog answers with the path.
    ComboBox_SetCurSel(list, 2);
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1013, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(list));
    HWND credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    setText(GetDlgItem(credentials, 1008), "my key");
    setText(GetDlgItem(credentials, 1009), "Secret_42");
    setText(GetDlgItem(credentials, 1010), "Secret_42");
    pressAndWait(credentials, IDOK);
    HWND identity = nextDialog(run);
    ASSERT_NE(identity, nullptr);
    // The spaces around the name are dropped, as the later check shows.
    setText(GetDlgItem(identity, 1008), "  Ann Lee ");
    setText(GetDlgItem(identity, 1009), "Acme, Inc.");
    pressAndWait(identity, IDOK);
    // The box that tells the keystore was created.
    HWND done = nextDialog(run);
    ASSERT_NE(done, nullptr);
    saveShot(done, "certificate_created");
    PostMessageW(done, WM_CLOSE, 0, 0);
    for (int i = 0; i < 500 && IsWindow(done); ++i)
        Sleep(10);
    settle(run.window());
    ASSERT_TRUE(wintest::fileExists(keystore));
    // After creation the list shows entry 1 and the new keystore is chosen.
    EXPECT_EQ(ComboBox_GetCurSel(list), 1);
    EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), keystore);
    EXPECT_EQ(keystoreIdentity().texts[0], "Ann Lee"); // kept for the run
    EXPECT_EQ(keystoreIdentity().texts[1], "Acme, Inc.");
    // The organisation with its comma is one value of the certificate's owner.
    const std::string listing = runCaptured(
        CommandLine("keytool -list -v -storepass Secret_42 -keystore ").quoted(keystore), "");
    // The comma stays inside one quoted organisation value.
    EXPECT_NE(listing.find("O=\"Acme, Inc.\""), std::string::npos) << listing;
    // The password is not left in this process's environment.
    EXPECT_EQ(wintest::envValue(kKeystorePasswordVariable), "");
    // The temporary copy of the keystore is gone.
    EXPECT_FALSE(wintest::fileExists(inst.appData.path() + "TansyAPK\\tmpkeystore.jks"));

    // Use it: a wrong password brings the red retry text back, the right one is accepted.
    gProject.app.setText(ProjectApp::keystorePassword, "Wrong_1");
    // Entry 1 chooses the keystore just made.
    fileAnswers = {keystore};
    ComboBox_SetCurSel(list, 1);
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1013, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(list));
    credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    // The stored wrong password fills the field.
    EXPECT_EQ(textOf(GetDlgItem(credentials, 1009)), "Wrong_1");
    pressAndWait(credentials, IDOK);
    credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    // The wrong password brings the dialog back with the retry text.
    EXPECT_EQ(textOf(GetDlgItem(credentials, 1004)),
              "The Alias and/or Password provided are incorrect for this certificate, try again:");
    saveShot(credentials, "certificate_retry");
    setText(GetDlgItem(credentials, 1009), "Secret_42");
    setText(GetDlgItem(credentials, 1010), "Secret_42");
    pressAndWait(credentials, IDOK);
    // apkweld runs with no dialog shown; the flow has ended when the copy of
    // the keystore it reads is gone (it is removed on every path).
    const std::string copy = inst.appData.path() + "TansyAPK\\tmpkeystore.jks";
    // Up to 5 s for the copy to appear, then up to 60 s for it to go. Without the first wait, a
    // copy not yet made would pass as finished.
    for (int i = 0; i < 50 && !wintest::fileExists(copy); ++i)
        Sleep(100);
    for (int i = 0; i < 600 && wintest::fileExists(copy); ++i)
        Sleep(100);
    settle(run.window());
    // No dialog comes within 100 ms.
    EXPECT_EQ(nextDialog(run, nullptr, 100), nullptr); // no retry this time
    EXPECT_EQ(ComboBox_GetCurSel(list), 1);
    EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), keystore);
    EXPECT_EQ(gProject.app.text(ProjectApp::keystorePassword), "Secret_42");
    EXPECT_FALSE(wintest::fileExists(inst.appData.path() + "TansyAPK\\tmpkeystore.jks"));
    // No file the runner left in the settings folder holds the password.
    WIN32_FIND_DATAA found;
    // Every file in the settings folder is read and searched for the password; folders are
    // skipped.
    HANDLE search = FindFirstFileA((inst.appData.path() + "TansyAPK\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            EXPECT_EQ(readFile(inst.appData.path() + "TansyAPK\\" + name).find("Secret_42"),
                      std::string::npos)
                << name;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

// Chooses a certificate entry as a user would, with the notification posted.
void chooseCertificateEntry(ProgramRun& run, int entry) {
    HWND list = run.control(1013);
    ComboBox_SetCurSel(list, entry);
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(1013, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(list));
}

// Fills alias and password, the same password in both fields, and presses OK.
void enterCredentials(HWND credentials, const char* alias, const char* password) {
    setText(GetDlgItem(credentials, 1008), alias);
    setText(GetDlgItem(credentials, 1009), password);
    setText(GetDlgItem(credentials, 1010), password);
    pressAndWait(credentials, IDOK);
}

// A JKS keystore made by keytool, the most common one users bring, opens
// with the right password only.
TEST_F(DetailsScreens, AJksKeystoreMadeByKeytoolOpensWithTheRightPasswordOnly) {
    if (installationTools().empty()) GTEST_SKIP() << "no assembled installation with apkweld";
    const std::string keystore = home.path() + "old.jks";
    // keytool makes a JKS keystore with alias "me" and password Secret_42.
    const CommandRun made = runCommand(
        CommandLine("keytool -genkeypair -keyalg RSA -storetype JKS -alias me -storepass Secret_42 "
                    "-keypass Secret_42 -dname CN=x -validity 100 -keystore ")
            .quoted(keystore),
        "");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // keytool's warning about the JKS format shows the file really is JKS.
    ASSERT_NE(made.output.find("JKS keystore uses a proprietary format"), std::string::npos)
        << "keytool warns: " << made.output;
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);

    fileAnswers = {keystore};
    chooseCertificateEntry(run, 1);
    HWND credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    // A wrong password brings the retry text.
    enterCredentials(credentials, "me", "Wrong_42");
    credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    EXPECT_EQ(textOf(GetDlgItem(credentials, 1004)),
              "The Alias and/or Password provided are incorrect for this certificate, try again:");
    // The right password; the copy used for the test is then waited for until it is gone, up to 60
    // s.
    enterCredentials(credentials, "me", "Secret_42");
    const std::string copy = inst.appData.path() + "TansyAPK\\tmpkeystore.jks";
    for (int i = 0; i < 600 && wintest::fileExists(copy); ++i)
        Sleep(100);
    settle(run.window());
    // No dialog within 2 s, and the keystore is chosen.
    EXPECT_EQ(nextDialog(run, nullptr, 2000), nullptr) << "no retry, no message";
    EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 1);
    EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), keystore);
}

// A test the command runner refused (here an output file it cannot remove)
// never ran: it says why instead of taking any password as right.
TEST_F(DetailsScreens, AKeystoreTestThatDidNotRunSaysWhyAndChoosesNothing) {
    const std::string settingsFolder = inst.appData.path() + "TansyAPK\\";
    // A folder named dump.txt, with a file inside, cannot be removed as a file, so the runner
    // refuses to start the test.
    CreateDirectoryA((settingsFolder + "dump.txt").c_str(), nullptr);
    writeFile(settingsFolder + "dump.txt\\keep", "x");
    writeFile(home.path() + "exists.jks", "x");
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    // Once in English, once in German, to check the message in each language.
    for (const char* code : {"EN", "DE"}) {
        switchLanguage(run, code);
        fileAnswers = {home.path() + "exists.jks"};
        chooseCertificateEntry(run, 1);
        HWND credentials = nextDialog(run);
        ASSERT_NE(credentials, nullptr);
        enterCredentials(credentials, "me", "Any_1");
        HWND box = nextDialog(run);
        ASSERT_NE(box, nullptr);
        const std::string text = boxText(box);
        // In English, both the opening sentence and the path of the file are checked.
        if (std::string(code) == "EN") {
            EXPECT_NE(text.find("The certificate could not be tested:"), std::string::npos) << text;
            EXPECT_NE(text.find("A file left by an earlier run cannot be removed: " +
                                settingsFolder + "dump.txt"),
                      std::string::npos)
                << text;
            saveShot(box, "certificate_test_not_run");
        } else {
            // In German, the opening words and the path are checked.
            EXPECT_NE(text.find("Das Zertifikat konnte nicht gepr\xFC"
                                "ft werden:"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find(settingsFolder + "dump.txt"), std::string::npos) << text;
            saveShot(box, "certificate_test_not_run_german");
        }
        closeAndWait(box);
        settle(run.window());
        // After the message no credentials dialog follows, and nothing is chosen.
        EXPECT_EQ(nextDialog(run, nullptr, 500), nullptr) << "no credentials again";
        EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 0);
        EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), "");
    }
    switchLanguage(run, "EN");
}

// A read-only keystore cannot be replaced: the user is told so, and nothing
// is created or chosen.
TEST_F(DetailsScreens, AKeystoreThatCannotBeReplacedIsNamed) {
    const std::string old = home.path() + "locked.jks";
    writeFile(old, "old keystore");
    // A read-only file where the new keystore would go.
    ASSERT_TRUE(SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_READONLY));
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);
    fileAnswers = {old};
    chooseCertificateEntry(run, 2);
    HWND question = nextDialog(run);
    ASSERT_NE(question, nullptr);
    // Yes, replace it.
    pressAndWait(question, kFirstButtonId); // Yes
    HWND box = nextDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box), "This file cannot be replaced: it is read-only or in use by another "
                            "program. Choose another name, or make the file writable first: " +
                                old);
    saveShot(box, "certificate_not_replaced");
    closeAndWait(box);
    settle(run.window());
    EXPECT_EQ(nextDialog(run, nullptr, 500), nullptr) << "no credentials asked";
    EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 0);
    EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), "");
    // The old file is untouched.
    EXPECT_EQ(readFile(old), "old keystore");
    // Cleared so the file can be deleted afterwards; DeleteFile refuses read-only files.
    SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
} // namespace tansy::apptest

namespace tansy::apptest {
namespace {

// Java moved out of the Windows folder (where the test prefix keeps its
// bridge java.exe) for the scope, and no java.exe left anywhere on PATH.
class NoJavaAnywhere {
  public:
    // Moves the Windows folder's java.exe aside, if there is one. moved_ records whether the move
    // worked, so the destructor only moves back what was moved.
    NoJavaAnywhere() {
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, MAX_PATH);
        java_ = std::string(windows) + "\\java.exe";
        hidden_ = java_ + ".hidden";
        if (wintest::fileExists(java_)) moved_ = MoveFileA(java_.c_str(), hidden_.c_str()) != 0;
    }
    // Puts java.exe back when the scope ends, however the test ends.
    ~NoJavaAnywhere() {
        if (moved_) MoveFileA(hidden_.c_str(), java_.c_str());
    }
    // Whether a program named java.exe can still be found.
    static bool javaFound() {
        char found[MAX_PATH];
        // With no path given, SearchPathA looks in the usual places, the Windows folder and PATH
        // among them.
        return SearchPathA(nullptr, "java.exe", nullptr, MAX_PATH, found, nullptr) != 0;
    }

  private:
    // The path of java.exe and the name it is hidden under.
    std::string java_, hidden_;
    bool moved_ = false;
};

// Builds the project with the installation's apkweld as the build run does
// (the password in the environment only) and returns apksigner's verdict.
std::string buildAndVerify(const Project& p, const std::string& home, const std::string& tools,
                           const std::string& password) {
    // The build script is written into home.
    const std::string script = home + "Signed.xml";
    // The tools path ends in "tools\", six characters; "C:\T\tools\" gives "C:\T\".
    const std::string install = tools.substr(0, tools.size() - 6); // without "tools\"
    // The script gets home, the installation and the temporary folder.
    if (!writeBuildScript(p, {home, install, wintest::envValue("TEMP")}, script))
        return "no build script";
    // The password is set only around the apkweld run, and removed afterwards by passing a null
    // value.
    SetEnvironmentVariableA(kKeystorePasswordVariable, password.c_str());
    const std::string out = runCaptured(apkweldCommand(script), "");
    SetEnvironmentVariableA(kKeystorePasswordVariable, nullptr);
    // Success is read from apkweld's output; otherwise the output is returned with the failure.
    if (out.find(" correctly produced") == std::string::npos) return "build failed: " + out;
    // apksigner is not one of the program's tools: a copy of the bridge reaches the host's.
    CopyFileA((tools + "adb.exe").c_str(), (home + "apksigner.exe").c_str(), FALSE);
    // Verifies the APK named after the app folder, in home, and returns the certificates apksigner
    // prints.
    return runCaptured(CommandLine("apksigner.exe verify --print-certs ")
                           .quoted(home + p.app.text(ProjectApp::appFolder) + ".apk"),
                       home);
}

// Nothing ordinary needs Java: with no java.exe anywhere, a keystore is
// created through the dialogs, tested, and signs a build that apksigner
// verifies; a JKS keytool made beforehand is tested and signs as well.
TEST_F(DetailsScreens, WithoutJavaKeystoresAreCreatedTestedAndSignABuild) {
    const std::string tools = installationTools();
    if (tools.empty()) GTEST_SKIP() << "no assembled installation with apkweld";
    // The JKS a user brings, made by keytool before Java goes.
    const std::string jks = home.path() + "brought.jks";
    // Made while Java can still be found.
    const CommandRun made = runCommand(
        CommandLine("keytool -genkeypair -keyalg RSA -storetype JKS -alias old -storepass Old_pass1 "
                    "-keypass Old_pass1 -dname \"CN=Brought Along\" -validity 100 -keystore ")
            .quoted(jks),
        "");
    ASSERT_EQ(made.exitCode, 0) << made.output;

    // Java stays hidden until the end of the test.
    NoJavaAnywhere noJava;
    // Fails at once if another java.exe is still reachable.
    ASSERT_FALSE(NoJavaAnywhere::javaFound()) << "a java.exe is still on PATH";
    CreateDirectoryA((home.path() + "nuv-basic").c_str(), nullptr);
    CreateDirectoryA((home.path() + "nuv-basic\\source").c_str(), nullptr);
    // A one-line main program, so the build has something to compile.
    writeFile(home.path() + "nuv-basic\\source\\signed.bas", "PRINT 1\r\n");
    gProject.app.setText(ProjectApp::appName, "Signed");
    gProject.app.setText(ProjectApp::appFolder, "Signed");
    gProject.app.setText(ProjectApp::packageName, "com.nuv.signed");
    gProject.app.setText(ProjectApp::mainProgram, "nuv-basic/source/signed.bas");
    gProject.app.setText(ProjectApp::versionName, "1.0");
    gProject.app.setText(ProjectApp::versionCode, "1");
    // No splash screen in this build.
    gProject.app.setValue(ProjectApp::splashDisplay, 0);
    prepared = gProject;
    ProgramRun run(inst);
    showAdvanced(run);

    // Created through the dialogs.
    const std::string keystore = home.path() + "Signed.jks";
    fileAnswers = {keystore};
    chooseCertificateEntry(run, 2);
    HWND credentials = nextDialog(run);
    ASSERT_NE(credentials, nullptr);
    // The new keystore gets alias "release".
    enterCredentials(credentials, "release", "Secret_42");
    HWND identity = nextDialog(run);
    ASSERT_NE(identity, nullptr);
    setText(GetDlgItem(identity, 1008), "Ann Lee");
    setText(GetDlgItem(identity, 1009), "Acme, Inc.");
    pressAndWait(identity, IDOK);
    HWND done = nextDialog(run);
    ASSERT_NE(done, nullptr);
    EXPECT_NE(boxText(done).find("successfuly created"), std::string::npos) << boxText(done);
    saveShot(done, "certificate_created_without_java");
    closeAndWait(done);
    settle(run.window());
    ASSERT_TRUE(wintest::fileExists(keystore));
    // After creation, entry 1 is selected.
    EXPECT_EQ(ComboBox_GetCurSel(run.control(1013)), 1);

    // Tested: chosen again with its alias and password, accepted at once.
    for (const auto& [file, alias, password] :
         {std::tuple<std::string, const char*, const char*>{keystore, "release", "Secret_42"},
          {jks, "old", "Old_pass1"}}) {
        // Failures inside the loop name the keystore.
        SCOPED_TRACE(file);
        fileAnswers = {file};
        chooseCertificateEntry(run, 1);
        credentials = nextDialog(run);
        ASSERT_NE(credentials, nullptr);
        enterCredentials(credentials, alias, password);
        const std::string copy = inst.appData.path() + "TansyAPK\\tmpkeystore.jks";
        for (int i = 0; i < 600 && wintest::fileExists(copy); ++i)
            Sleep(100);
        settle(run.window());
        HWND after = nextDialog(run, nullptr, 2000);
        // A screenshot of any dialog that does come up, to show what it said.
        if (after) saveShot(after, "certificate_test_without_java_unexpected");
        EXPECT_EQ(after, nullptr) << "no retry, no message";
        EXPECT_EQ(gProject.app.text(ProjectApp::keystorePath), file);
    }
    // Testing the keystores did not put java.exe back.
    EXPECT_FALSE(NoJavaAnywhere::javaFound());

    // Each signs a build that apksigner verifies.
    Project p = gProject;
    p.app.setText(ProjectApp::keystorePath, keystore);
    p.app.setText(ProjectApp::keyAlias, "release");
    std::string verdict = buildAndVerify(p, home.path(), tools, "Secret_42");
    // The owner entered through the dialogs is in the signing certificate, with the quoted
    // organisation.
    EXPECT_NE(verdict.find("CN=Ann Lee"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("O=\"Acme, Inc.\""), std::string::npos) << verdict;
    p.app.setText(ProjectApp::keystorePath, jks);
    p.app.setText(ProjectApp::keyAlias, "old");
    verdict = buildAndVerify(p, home.path(), tools, "Old_pass1");
    // The brought JKS signs with its own owner.
    EXPECT_NE(verdict.find("CN=Brought Along"), std::string::npos) << verdict;
}

} // namespace
} // namespace tansy::apptest
