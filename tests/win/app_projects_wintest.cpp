// The projects screen driven through real window messages: the tiles of an
// empty and of a full home directory, the project menu, deleting, the zoom
// buttons, the home directory change, and the name marquee under the mouse.
#include "app_program_run_win.h"
#include "png_file_win.h"
#include "window_driving_win.h"

#include "app/animations_win.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "device/visible_start.h"
#include "app/menus_win.h"
#include "config/settings.h"
#include "platform/shell_seam_win.h"
#include "project/names.h"
#include "project/project_file.h"
#include "screens/screens_win.h"
#include "ui/message_box_layout.h"
#include "ui/picture_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace tansy::apptest {
namespace {

constexpr int kProjects = 2;
constexpr int kLastControl = 1042;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A project file in home, written daysOld days before a fixed day, so that
// the order of the tiles comes from the times alone.
void writeProject(const std::string& home, const std::string& base, const std::string& appName,
                  int daysOld, const std::string& iconPath = std::string()) {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, appName);
    p.app.setText(ProjectApp::iconPath, iconPath);
    std::string path = home + base + ".nuv";
    ASSERT_TRUE(saveProject(p, path));
    SYSTEMTIME day{2024, 6, 0, 1, 12, 0, 0, 0};
    FILETIME time;
    SystemTimeToFileTime(&day, &time);
    ULARGE_INTEGER t{{time.dwLowDateTime, time.dwHighDateTime}};
    t.QuadPart -= static_cast<ULONGLONG>(daysOld) * 24 * 3600 * 10000000ULL;
    time = FILETIME{t.LowPart, t.HighPart};
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

struct BoxSearch {
    HWND main;
    HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<BoxSearch*>(lParam);
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (window != search->main && IsWindowVisible(window) && std::wstring(cls) == L"#32770") {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// The program's message box over the main window (itself a dialog).
HWND waitForBox(const ProgramRun& run) {
    BoxSearch search{run.window()};
    for (int i = 0; i < 250 && !search.box; ++i) {
        EnumThreadWindows(run.guiThread(), findBox, reinterpret_cast<LPARAM>(&search));
        if (!search.box) Sleep(20);
    }
    return search.box;
}

bool fileThere(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The installation with a home directory set; the seams answered by the test.
class ProjectsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        home = inst.appData.path() + "APKs\\";
        CreateDirectoryA(home.c_str(), nullptr);
        CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home + "\r\n" + extraIni);
        setMenuTracker([this](HMENU menu, HWND, POINT) {
            menus.push_back(
                {menu, gProject.app.text(ProjectApp::appName), projectInstallEnabled()});
            return menuAnswer;
        });
        setSaveDialogHandler([this](const SaveDialogRequest& r) {
            dialogs.push_back(r);
            return dialogAnswer;
        });
        setShellOpenHandler([this](const std::string& file, const std::string& parameters) {
            opened.emplace_back(file, parameters);
            return true;
        });
    }
    void TearDown() override {
        setMenuTracker(nullptr);
        setSaveDialogHandler(nullptr);
        setShellOpenHandler(nullptr);
    }

    struct MenuSeen {
        HMENU menu;
        std::string appName; // of the project loaded while the menu shows
        bool installEnabled;
    };

    Installation inst;
    std::string home;
    std::string extraIni;
    int menuAnswer = 0;
    std::vector<MenuSeen> menus;
    std::string dialogAnswer;
    std::vector<SaveDialogRequest> dialogs;
    std::vector<std::pair<std::string, std::string>> opened;
};

TEST_F(ProjectsScreen, EmptyHomeShowsTheNewProjectTileAndSeventeenEmptyTiles) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    EXPECT_EQ(controlCount(), 42);
    EXPECT_EQ(projectTileCount(), 0);
    for (int id = 1002; id <= 1018; ++id) {
        ASSERT_NE(run.control(id), nullptr) << id;
        EXPECT_TRUE(IsWindowVisible(run.control(id))) << id;
        EXPECT_EQ(clickableIds().find("<" + std::to_string(id) + ">"), std::string::npos) << id;
    }
    for (int id = 1019; id <= 1035; ++id) {
        ASSERT_NE(run.control(id), nullptr) << id;
        EXPECT_FALSE(IsWindowVisible(run.control(id))) << id;
    }
    EXPECT_EQ(clickableIds(), "<1001><1037><1039><1040><1041>");
    // An empty tile: grey outline, the hatch inside, "empty" below.
    HWND empty = run.control(1002);
    EXPECT_EQ(picturePixel(empty, 36, 0), RGB(200, 200, 200));
    int hatch = 0;
    for (int x = 10; x < 62; ++x)
        hatch += picturePixel(empty, x, 36) == RGB(220, 220, 220);
    EXPECT_GT(hatch, 3);
    int nameInk = 0;
    for (int x = 0; x < 72; ++x)
        for (int y = 73; y < 86; ++y)
            nameInk += picturePixel(empty, x, y) == RGB(220, 220, 220);
    EXPECT_GT(nameInk, 10);

    // The home line: the label as wide as its text + 6, the path after it.
    EXPECT_EQ(textOf(run.control(1036)), "Home directory:");
    EXPECT_EQ(textOf(run.control(1037)), home.substr(0, home.size() - 1));
    RECT label, link;
    GetWindowRect(run.control(1036), &label);
    GetWindowRect(run.control(1037), &link);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&label), 2);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&link), 2);
    EXPECT_EQ(link.left, label.right - label.left + 15);
    EXPECT_LE(link.right, 500);
    EXPECT_EQ(textOf(run.control(1038)), "Change");
    EXPECT_EQ(textOf(run.control(1042)), "About");
    EXPECT_EQ(projectMenuCaption(1), "build");
    EXPECT_EQ(projectMenuCaption(3), "install");
    EXPECT_EQ(projectMenuCaption(6), "Export for Google Play (.aab)");
    saveShot(w, "projects_empty");

    // The path opens the folder, the donation link the web page.
    command(w, 1037);
    command(w, 1041);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "explorer.exe");
    EXPECT_EQ(opened[0].second, "\"" + home.substr(0, home.size() - 1) + "\"");
    EXPECT_EQ(opened[1].first.rfind("https://www.example.com/", 0), 0u);

    // The new-project tile starts a new project on the connection screen. Over
    // the computer folder the empty home is listed at once, so the selection
    // screen may already have followed when the click returns.
    onGui(w, [] {
        gProject.connectionKind = kConnectionComputerFolder;
        gProject.app.setText(ProjectApp::appName, "Old one");
    });
    command(w, 1001);
    EXPECT_TRUE(currentScreen() == 3 || currentScreen() == 4) << currentScreen();
    EXPECT_EQ(gProject.app.text(ProjectApp::appName), "");
    EXPECT_EQ(gProject.connectionKind, kConnectionComputerFolder);
    EXPECT_EQ(buildAction(), 0);
}

TEST_F(ProjectsScreen, TwentyFilesShowTheSeventeenOldestAndSkipACorruptOne) {
    for (int i = 1; i <= 20; ++i)
        writeProject(home, "p" + std::to_string(i), "App " + std::to_string(i), 100 - i);
    // The third oldest cannot be loaded: it stays on disk, out of the grid.
    writeFile(home + "p3.nuv", "xyz");
    SetFileAttributesA((home + "p3.nuv").c_str(), FILE_ATTRIBUTE_NORMAL);
    {
        HANDLE f = CreateFileA((home + "p3.nuv").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        SYSTEMTIME old{2020, 1, 0, 1, 0, 0, 0, 0};
        FILETIME t;
        SystemTimeToFileTime(&old, &t);
        SetFileTime(f, nullptr, nullptr, &t);
        CloseHandle(f);
    }
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    EXPECT_EQ(projectTileCount(), 17);
    EXPECT_TRUE(fileThere(home + "p3.nuv"));
    for (int id = 1019; id <= 1035; ++id)
        EXPECT_TRUE(IsWindowVisible(run.control(id))) << id;
    // Each tile's menu loads its project: the oldest first, p3 skipped.
    for (int tile = 1; tile <= 17; ++tile)
        command(w, 1001 + tile, tile % 2 ? 0 : 2);
    ASSERT_EQ(menus.size(), 17u);
    std::vector<std::string> expected;
    for (int i = 1; i <= 18; ++i)
        if (i != 3) expected.push_back("App " + std::to_string(i));
    for (size_t i = 0; i < 17; ++i)
        EXPECT_EQ(menus[i].appName, expected[i]) << i;
    EXPECT_EQ(menus[0].menu, projectMenu());
    // Nothing chosen: the idle screen holds a new project again.
    EXPECT_EQ(gProject.app.text(ProjectApp::appName), "");
    saveShot(w, "projects_full");
}

TEST_F(ProjectsScreen, InstallEntryFollowsTheApkAndTheMenuChoicesLeadOn) {
    writeProject(home, "withapk", "With Apk", 3);
    writeProject(home, "noapk", "No Apk", 2);
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "With Apk");
    writeFile(home + projectBaseName(p) + ".apk", "apk");
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    command(w, 1002);
    command(w, 1003);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_TRUE(menus[0].installEnabled);
    EXPECT_FALSE(menus[1].installEnabled);

    struct Choice {
        int item;
        int screen;
        int buildAction;
        int connectionKind;
    };
    const Choice choices[] = {
        {1, 8, 1, 1}, // build
        {2, 3, 0, 1}, // modify: the sources are not known yet
        {4, 8, 2, 2}, // install over WiFi
        {5, 8, 3, 3}, // install over USB
    };
    for (const Choice& c : choices) {
        onGui(w, [] {
            gProject.connectionKind = kConnectionComputerFolder;
            showProjectsScreen();
        });
        menuAnswer = c.item;
        command(w, 1002);
        EXPECT_EQ(currentScreen(), c.screen) << c.item;
        EXPECT_EQ(buildAction(), c.buildAction) << c.item;
        EXPECT_EQ(gProject.connectionKind, c.connectionKind) << c.item;
        EXPECT_EQ(gProject.app.text(ProjectApp::appName), "With Apk") << c.item;
    }
    onGui(w, [] { gProject.connectionKind = kConnectionComputerFolder; });
}

// "Export for Google Play (.aab)": the project's script is written and the
// build console started with the bundle build and its report; the screen
// stays the projects screen.
TEST_F(ProjectsScreen, ExportForGooglePlayStartsTheBuildConsole) {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "Game");
    p.app.setText(ProjectApp::appFolder, "Game");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/game.bas");
    ASSERT_TRUE(saveProject(p, home + "game.nuv"));
    std::vector<std::string> started;
    setVisibleStartHandler([&started](const std::string& program, const std::string& parameters) {
        started.push_back(program + " " + parameters);
        return true;
    });
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    menuAnswer = 6;
    command(w, 1002);
    setVisibleStartHandler(nullptr);
    EXPECT_EQ(currentScreen(), kProjects);
    ASSERT_EQ(started.size(), 1u);
    const std::string base = home + projectBaseName(p);
    EXPECT_NE(started[0].find(" /K apkweld -v --output-format aab \"" + base +
                              ".xml\" && apkweld --play-check \"" + base + ".aab\" & set "),
              std::string::npos)
        << started[0];
    EXPECT_TRUE(fileThere(base + ".xml")) << "the script the console builds from";
}

// The delete question answered through the message box's buttons.
TEST_F(ProjectsScreen, DeleteAnsweredNoKeepsTheFileAndYesRemovesIt) {
    writeProject(home, "one", "One", 2);
    writeProject(home, "two", "Two", 1);
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();

    struct Answer {
        int button; // 0 Yes, 1 No
        bool kept;
        int tiles;
    };
    const Answer answers[] = {{1, true, 2}, {0, false, 1}};
    for (const Answer& a : answers) {
        HWND before = run.control(1002);
        PostMessageW(w, WM_COMMAND, MAKEWPARAM(1019, 0), 0);
        HWND box = waitForBox(run);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(textOf(box), "One");
        EXPECT_EQ(textOf(GetDlgItem(box, kTextControlId)), "delete this project ?");
        if (a.button == 0) saveShot(box, "projects_delete_question");
        SendMessageW(GetDlgItem(box, kFirstButtonId + a.button), BM_CLICK, 0, 0);
        // The deletion follows once the question has closed, on the window's
        // own time.
        for (int i = 0; i < 250; ++i) {
            if (!IsWindow(box) && fileThere(home + "one.nuv") == a.kept &&
                projectTileCount() == a.tiles)
                break;
            Sleep(20);
        }
        settle(w);
        EXPECT_EQ(fileThere(home + "one.nuv"), a.kept);
        EXPECT_EQ(projectTileCount(), a.tiles);
        EXPECT_EQ(run.control(1002) == before, a.kept) << "rebuilt only after a deletion";
    }
    EXPECT_TRUE(fileThere(home + "two.nuv"));
}

// A file that cannot be deleted (read-only, or held open by another
// program) keeps its tile, and the user is told which file stays, in the
// language shown.
TEST_F(ProjectsScreen, ADeleteThatFailsNamesTheFileThatStays) {
    struct Case {
        const char* name;
        bool readOnly; // otherwise held open without sharing its deletion
        const char* language;
        const char* text; // the start of the message
    };
    const Case cases[] = {
        {"read_only", true, "EN", "This project could not be deleted."},
        {"locked", false, "FR", "Impossible de supprimer ce projet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home + "\r\nlanguage_code=" +
                                      c.language + "\r\n");
        writeProject(home, "stuck", "Stuck", 1);
        const std::string path = home + "stuck.nuv";
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.readOnly)
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        else
            held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        {
            ProgramRun run(inst);
            ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
            HWND w = run.window();
            HWND tile = run.control(1002);
            PostMessageW(w, WM_COMMAND, MAKEWPARAM(1019, 0), 0);
            HWND question = waitForBox(run);
            ASSERT_NE(question, nullptr);
            SendMessageW(GetDlgItem(question, kFirstButtonId), BM_CLICK, 0, 0); // Yes
            // The question closes, then the message about the file opens.
            HWND box = nullptr;
            const DWORD start = GetTickCount();
            while (!box && GetTickCount() - start < 10000) {
                HWND b = waitForBox(run);
                if (b && b != question) box = b;
                else Sleep(20);
            }
            ASSERT_NE(box, nullptr) << "no message about the file that stays";
            EXPECT_EQ(textOf(box), "Tansy APK");
            std::string text = textOf(GetDlgItem(box, kTextControlId));
            EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
            EXPECT_NE(text.find(path), std::string::npos) << text;
            saveShot(box, std::string("projects_delete_failed_") + c.name);
            SendMessageW(GetDlgItem(box, kFirstButtonId), BM_CLICK, 0, 0);
            for (int i = 0; i < 250 && IsWindow(box); ++i)
                Sleep(20);
            settle(w);
            EXPECT_TRUE(fileThere(path));
            EXPECT_EQ(projectTileCount(), 1);
            EXPECT_EQ(run.control(1002), tile) << "the grid stays as it was";
        }
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
}

TEST_F(ProjectsScreen, ChangingTheHomeDirectoryWritesItAndShowsItsProjects) {
    std::string other = inst.appData.path() + "Other\\";
    CreateDirectoryA(other.c_str(), nullptr);
    writeProject(other, "elsewhere", "Elsewhere", 1);
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    EXPECT_EQ(projectTileCount(), 0);

    command(w, 1038); // cancelled: nothing changes
    EXPECT_EQ(settings().homeDirectory, home);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Tansy APK Home directory");
    EXPECT_EQ(dialogs[0].proposedName, "choose this folder");

    dialogAnswer = " " + other + "choose this folder ";
    command(w, 1038);
    EXPECT_EQ(settings().homeDirectory, other);
    EXPECT_NE(readFile(inst.iniPath()).find("apk_folder=" + other + "\r\n"), std::string::npos);
    EXPECT_EQ(projectTileCount(), 1);
    EXPECT_EQ(textOf(run.control(1037)), other.substr(0, other.size() - 1));
    saveShot(w, "projects_other_home");
}

TEST_F(ProjectsScreen, FrenchRelabelsTheHomeLineAndTheMenu) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    HWND label = run.control(1036);
    setMenuTracker([](HMENU, HWND, POINT) { return 2; });
    command(w, kLanguageButtonId);
    EXPECT_EQ(run.control(1036), label);
    EXPECT_NE(textOf(label), "Home directory:");
    EXPECT_NE(projectMenuCaption(1), "build");
    EXPECT_EQ(projectMenuCaption(6), "Exporter pour Google Play (.aab)");
    RECT l, link;
    GetWindowRect(label, &l);
    GetWindowRect(run.control(1037), &link);
    EXPECT_EQ(link.left - l.left, l.right - l.left + 7) << "laid out again for the new width";
    saveShot(w, "projects_french");
}

// The zoom buttons within -5..+5: at a limit nothing is redrawn or written.
TEST_F(ProjectsScreen, ZoomChangesTheFontsWithinTheLimits) {
    struct Case {
        int start;
        int button;
        int offset;
        bool rebuilt;
    };
    const Case cases[] = {
        {5, 1040, 5, false}, {5, 1039, 4, true},   {-5, 1039, -5, false},
        {0, 1040, 1, true},  {20, 1040, 5, false}, // a file value beyond the range only comes back
                                                   // to it
    };
    for (const Case& c : cases) {
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home +
                                      "\r\nfont_size=" + std::to_string(c.start) + "\r\n");
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
        HWND w = run.window();
        std::string ini = readFile(inst.iniPath());
        HWND tile = run.control(1001);
        HFONT font = mainFonts().regular;
        command(w, c.button);
        EXPECT_EQ(settings().fontSizeOffset, c.offset) << c.start << "/" << c.button;
        EXPECT_EQ(run.control(1001) != tile, c.rebuilt) << c.start << "/" << c.button;
        EXPECT_EQ(mainFonts().regular != font, c.rebuilt) << c.start << "/" << c.button;
        if (c.rebuilt) {
            EXPECT_NE(
                readFile(inst.iniPath()).find("font_size=" + std::to_string(c.offset) + "\r\n"),
                std::string::npos);
        } else {
            EXPECT_EQ(readFile(inst.iniPath()), ini) << "nothing written";
        }
        if (c.start == 5 && c.rebuilt) saveShot(w, "projects_font_plus4");
    }
}

//--- the name marquee ------------------------------------------------------------

// The name strip of a tile, one colour per pixel.
std::vector<COLORREF> nameStrip(HWND tile) {
    std::vector<COLORREF> strip;
    for (int y = 73; y < 86; ++y)
        for (int x = 0; x < 72; ++x)
            strip.push_back(picturePixel(tile, x, y));
    return strip;
}

// The strip moved by dx: columns that stay inside the tile match.
bool shifted(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, int dx) {
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 72; ++x) {
            int from = x - dx;
            if (from < 0 || from >= 72 || x >= 69) continue;
            if (after[static_cast<size_t>(y * 72 + x)] !=
                before[static_cast<size_t>(y * 72 + from)])
                return false;
        }
    return true;
}

TEST_F(ProjectsScreen, LongNameSwingsWhileHoveredAndComesBackOnLeave) {
    writeProject(home, "long", "A rather long application name", 3);
    writeProject(home, "short", "Ok", 2);
    writeProject(home, "long2", "Another very long application name", 1);
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    EXPECT_TRUE(projectTileScrolls(1));
    EXPECT_FALSE(projectTileScrolls(2));
    HWND tile = run.control(1002);
    std::vector<COLORREF> start = nameStrip(tile);
    // A short name is centred: ink neither at the left nor at the right edge.
    HWND shortTile = run.control(1003);
    int edgeInk = 0;
    for (int y = 73; y < 86; ++y)
        edgeInk +=
            (picturePixel(shortTile, 0, y) != kWhite) + (picturePixel(shortTile, 71, y) != kWhite);
    EXPECT_EQ(edgeInk, 0);

    auto hover = [&](HWND under) {
        SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    auto step = [&] { SendMessageW(w, WM_TIMER, kTimerMarquee, 0); };

    hover(tile);
    // The first step is drawn at once; the test stops the system's clock so
    // that only its own ticks move the name.
    onGui(w, [] { KillTimer(mainWindow(), kTimerMarquee); });
    EXPECT_EQ(animationState().activeTimer, kTimerMarquee);
    EXPECT_EQ(animationState().marqueeTile, 1);
    std::vector<COLORREF> one = nameStrip(tile);
    EXPECT_TRUE(shifted(start, one, -3));
    step();
    std::vector<COLORREF> two = nameStrip(tile);
    EXPECT_TRUE(shifted(one, two, -3));
    saveShot(w, "projects_marquee");

    // On to another long-named tile: the first one's marquee goes on.
    hover(run.control(1004));
    EXPECT_EQ(animationState().marqueeTile, 1);
    step();
    EXPECT_TRUE(shifted(two, nameStrip(tile), -3));

    // Enough steps turn the name round.
    bool turned = false;
    std::vector<COLORREF> last = nameStrip(tile);
    for (int i = 0; i < 200 && !turned; ++i) {
        step();
        std::vector<COLORREF> now = nameStrip(tile);
        turned = now != last && shifted(last, now, 3);
        last = now;
    }
    EXPECT_TRUE(turned);

    // Leaving the tiles stops the timer and puts the name back at the left edge.
    hover(w);
    EXPECT_EQ(animationState().activeTimer, 0u);
    EXPECT_EQ(nameStrip(tile), start);
    // Hovering a name that fits starts nothing.
    hover(shortTile);
    EXPECT_EQ(animationState().activeTimer, 0u);
}

// A worker's gears, started while the projects screen shows (a build left
// running on another screen), stop the marquee: the name goes back too.
TEST_F(ProjectsScreen, AStrayGearsStartPutsTheSwingingNameBack) {
    writeProject(home, "long", "A rather long application name", 1);
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    HWND tile = run.control(1002);
    std::vector<COLORREF> start = nameStrip(tile);
    SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(tile),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    onGui(w, [] { KillTimer(mainWindow(), kTimerMarquee); });
    for (int i = 0; i < 3; ++i)
        SendMessageW(w, WM_TIMER, kTimerMarquee, 0);
    ASSERT_NE(nameStrip(tile), start);

    SendMessageW(w, MsgBusyStarted, 0, 0);
    EXPECT_EQ(animationState().activeTimer, 0u);
    EXPECT_EQ(nameStrip(tile), start);
    EXPECT_EQ(currentScreen(), kProjects);
}

// A solid red PNG of size x size.
bool writeRedPng(const std::string& path, int size) {
    return wintest::writePngFile(
        path, size, size,
        std::vector<uint32_t>(static_cast<size_t>(size) * static_cast<size_t>(size), 0xFFFF0000u));
}

// The project's icon at 72 x 72; a missing or unreadable one gives the
// built-in icon.
TEST_F(ProjectsScreen, TileShowsTheProjectIconOrTheBuiltInOne) {
    startImaging();
    ASSERT_TRUE(writeRedPng(home + "red.png", 300));
    writeFile(home + "broken.png", "not an image");
    writeProject(home, "red", "Red", 4, home + "red.png");
    writeProject(home, "missing", "Missing", 3, home + "nothere.png");
    writeProject(home, "broken", "Broken", 2, home + "broken.png");
    writeProject(home, "plain", "Plain", 1);
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND red = run.control(1002);
    EXPECT_EQ(picturePixel(red, 36, 36), RGB(255, 0, 0));
    EXPECT_EQ(picturePixel(red, 71, 71), RGB(255, 0, 0));
    COLORREF builtIn = picturePixel(run.control(1005), 36, 36);
    EXPECT_NE(builtIn, RGB(255, 0, 0));
    for (int id : {1003, 1004})
        for (POINT p : {POINT{36, 36}, POINT{20, 50}, POINT{60, 10}})
            EXPECT_EQ(picturePixel(run.control(id), p.x, p.y),
                      picturePixel(run.control(1005), p.x, p.y))
                << id;
    // The icon file is free again once the screen is built.
    EXPECT_TRUE(DeleteFileA((home + "red.png").c_str()));
    saveShot(run.window(), "projects_icons");
}

// A PNG of width x height: red growing to the right, green growing
// downwards, and its top right quarter transparent.
bool writeGradientPng(const std::string& path, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                (x >= width / 2 && y < height / 2 ? 0x00000000u : 0xFF000000u) |
                static_cast<uint32_t>((x * 255 / width) << 16) |
                static_cast<uint32_t>((y * 255 / height) << 8) | 0x40u;
    return wintest::writePngFile(path, width, height, std::move(pixels));
}

// The file drawn at 72 x 72 by GDI+ alone, as tiles were drawn before large
// icons were decoded in the program.
GdiplusImage scaledBySystem(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    Gdiplus::GpImage* image = nullptr;
    if (Gdiplus::DllExports::GdipLoadImageFromFile(wide.c_str(), &image) != Gdiplus::Ok) return {};
    GdiplusImage source(image);
    Gdiplus::GpBitmap* scaled = nullptr;
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(72, 72, 0, PixelFormat32bppARGB, nullptr,
                                                   &scaled);
    GdiplusImage result(scaled);
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::DllExports::GdipGetImageGraphicsContext(scaled, &graphics);
    Gdiplus::DllExports::GdipSetInterpolationMode(graphics,
                                                  Gdiplus::InterpolationModeHighQualityBicubic);
    Gdiplus::DllExports::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    Gdiplus::DllExports::GdipDrawImageRectI(graphics, source.get(), 0, 0, 72, 72);
    Gdiplus::DllExports::GdipDeleteGraphics(graphics);
    return result;
}

uint32_t argbAt(const GdiplusImage& image, int x, int y) {
    Gdiplus::ARGB argb = 0;
    Gdiplus::DllExports::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image.get()), x, y,
                                            &argb);
    return argb;
}

// Large icons are decoded and shrunk in the program: the tile looks as it
// did when the system did it (a non-square picture stretched, the
// transparent part showing the tile), and the files are free afterwards.
TEST_F(ProjectsScreen, LargeIconsLookAsTheSystemDrawsThem) {
    startImaging();
    ASSERT_TRUE(writeGradientPng(home + "square.png", 1024, 1024));
    ASSERT_TRUE(writeGradientPng(home + "wide.png", 900, 300));
    for (const char* name : {"square.png", "wide.png"}) {
        SCOPED_TRACE(name);
        GdiplusImage ours = loadImageScaled(home + name, 72, 72);
        GdiplusImage system = scaledBySystem(home + name);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(system);
        EXPECT_EQ(ours.width(), 72u);
        EXPECT_EQ(ours.height(), 72u);
        int worst = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 72; ++x) {
                const uint32_t a = argbAt(ours, x, y), b = argbAt(system, x, y);
                const int alphaA = static_cast<int>(a >> 24), alphaB = static_cast<int>(b >> 24);
                worst = std::max(worst, std::abs(alphaA - alphaB));
                // Colours count where both are opaque enough to be seen.
                if (alphaA < 128 || alphaB < 128) continue;
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                     static_cast<int>((b >> shift) & 0xFF)));
            }
        // Bicubic and area averaging differ by a level or two on a smooth
        // picture.
        EXPECT_LE(worst, 8);
    }
    writeProject(home, "square", "Square", 3, home + "square.png");
    writeProject(home, "wide", "Wide", 2, home + "wide.png");
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND square = run.control(1002), wide = run.control(1003);
    // Bottom left: opaque, red low and green high; top right: the tile.
    COLORREF c = picturePixel(square, 2, 60);
    EXPECT_LE(GetRValue(c), 12);
    EXPECT_GE(GetGValue(c), 200);
    EXPECT_EQ(GetBValue(c), 0x40);
    EXPECT_EQ(picturePixel(square, 60, 10), picturePixel(wide, 60, 10));
    EXPECT_NE(picturePixel(square, 60, 10), picturePixel(square, 10, 10));
    EXPECT_EQ(picturePixel(square, 2, 60), picturePixel(wide, 2, 60));
    EXPECT_TRUE(DeleteFileA((home + "square.png").c_str()));
    EXPECT_TRUE(DeleteFileA((home + "wide.png").c_str()));
    saveShot(run.window(), "projects_large_icons");
}

// A right click on a tile reaches the tile's menu through the context menu
// message the window system sends.
TEST_F(ProjectsScreen, ContextMenuOnATileOpensItsMenu) {
    writeProject(home, "one", "One", 1);
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kProjects, kLastControl));
    HWND w = run.window();
    SendMessageW(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(run.control(1002)), 0);
    SendMessageW(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(run.control(1003)), 0); // empty
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].appName, "One");
}

} // namespace
} // namespace tansy::apptest
