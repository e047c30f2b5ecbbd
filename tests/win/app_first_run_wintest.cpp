// The first-run screen driven through real window messages: choosing the
// home directory, switching the language in place, Next, and the window
// position saved on system commands.
#include "app_program_run_win.h"
#include "window_driving_win.h"

#include "app/main_window_win.h"
#include "app/menus_win.h"
#include "config/settings.h"
#include "platform/shell_seam_win.h"
#include "screens/screens_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace tansy::apptest {
namespace {

constexpr int kFirstRun = 1;

// Answers the system dialogs and the menus for one test, and puts the real
// ones back afterwards.
class FirstRunScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        setSaveDialogHandler([this](const SaveDialogRequest& r) {
            dialogs.push_back(r);
            return dialogAnswer;
        });
        setShellOpenHandler([this](const std::string& file, const std::string& parameters) {
            opened.emplace_back(file, parameters);
            return true;
        });
        setMenuTracker([this](HMENU menu, HWND, POINT) {
            menusShown.push_back(menu);
            return menuAnswer;
        });
    }
    void TearDown() override {
        setSaveDialogHandler(nullptr);
        setShellOpenHandler(nullptr);
        setMenuTracker(nullptr);
    }

    Installation inst;
    std::string dialogAnswer;
    std::vector<SaveDialogRequest> dialogs;
    std::vector<std::pair<std::string, std::string>> opened;
    int menuAnswer = 0;
    std::vector<HMENU> menusShown;
};

TEST_F(FirstRunScreen, ChoosingAFolderThenNextStoresIt) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    HWND w = run.window();

    // Cancelling changes nothing.
    command(w, 1003);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Tansy APK Home directory");
    EXPECT_EQ(dialogs[0].proposedName, "choose this folder");
    EXPECT_EQ(dialogs[0].owner, w);
    EXPECT_FALSE(IsWindowEnabled(run.control(1006)));

    // Two picks: only the second stays, and 1004 is marked clickable once.
    dialogAnswer = "  " + inst.install.path() + "first\\choose this folder ";
    command(w, 1003);
    dialogAnswer = inst.appData.path() + "My APKs\\choose this folder";
    command(w, 1003, 1);
    EXPECT_EQ(settings().homeDirectory, inst.appData.path() + "My APKs\\");
    std::string shown = inst.appData.path() + "My APKs";
    EXPECT_EQ(textOf(run.control(1004)), shown);
    EXPECT_EQ(clickableIds(), "<1005><1004>");
    EXPECT_TRUE(IsWindowEnabled(run.control(1006)));
    EXPECT_EQ(readFile(inst.iniPath()).find("apk_folder"), std::string::npos);

    command(w, 1004);
    command(w, 1005);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "explorer.exe");
    EXPECT_EQ(opened[0].second, "\"" + inst.appData.path() + "My APKs\\\"");
    EXPECT_EQ(opened[1].second, "");
    saveShot(w, "app_first_run_folder");

    command(w, 1006);
    EXPECT_EQ(currentScreen(), 2);
    EXPECT_NE(
        readFile(inst.iniPath()).find("\r\napk_folder=" + inst.appData.path() + "My APKs\\\r\n"),
        std::string::npos);
}

TEST_F(FirstRunScreen, ChoosingFrenchRelabelsInPlaceAndWritesTheCode) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    HWND w = run.window();
    dialogAnswer = inst.appData.path() + "APKs\\x";
    command(w, 1003);
    HWND title = run.control(1001);
    HWND select = run.control(1003);

    menuAnswer = 2;
    command(w, kLanguageButtonId);
    ASSERT_EQ(menusShown.size(), 1u);
    EXPECT_EQ(menusShown[0], languageMenu());
    EXPECT_EQ(run.control(1001), title); // the same controls, new texts
    EXPECT_EQ(run.control(1003), select);
    EXPECT_EQ(textOf(title), "Bienvenue dans Tansy APK");
    EXPECT_EQ(textOf(select), "S\xE9lectionner");
    EXPECT_EQ(textOf(run.control(1004)), inst.appData.path() + "APKs"); // the folder stays
    EXPECT_EQ(textOf(run.control(1006)), "Suivant");
    EXPECT_NE(readFile(inst.iniPath()).find("\r\nlanguage_code=FR\r\n"), std::string::npos);
    EXPECT_FALSE(languageItemChecked(1));
    EXPECT_TRUE(languageItemChecked(2));
    saveShot(w, "app_first_run_french");

    // The language already checked: nothing changes, nothing is written.
    DeleteFileA(inst.iniPath().c_str());
    command(w, kLanguageButtonId);
    EXPECT_EQ(GetFileAttributesA(inst.iniPath().c_str()), INVALID_FILE_ATTRIBUTES);
    // A dismissed menu neither.
    menuAnswer = 0;
    command(w, kLanguageButtonId);
    EXPECT_EQ(GetFileAttributesA(inst.iniPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(languageItemChecked(2));
}

// The window answers the cursor request itself over the language button (help
// cursor) and over the clickable controls (hand cursor); elsewhere the default
// cursor stays.
TEST_F(FirstRunScreen, CursorsOverTheLanguageButtonAndClickableControls) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    HWND w = run.window();
    // The answer to the request: TRUE when the window set the cursor itself.
    auto cursorRequest = [&](int id) {
        return SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(run.control(id)),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    };
    HCURSOR help = LoadCursorW(nullptr, MAKEINTRESOURCEW(32651));
    HCURSOR hand = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));
    CURSORINFO info{};
    info.cbSize = sizeof info;

    ASSERT_NE(run.control(kLanguageButtonId), nullptr);
    EXPECT_EQ(cursorRequest(kLanguageButtonId), TRUE);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.hCursor, help);

    EXPECT_EQ(cursorRequest(1005), TRUE); // the donation hint is clickable from the start
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.hCursor, hand);

    EXPECT_EQ(cursorRequest(1002), FALSE); // a plain label: the default cursor
}

// Where a label sits in the window's client area.
RECT placeOf(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The height the label's text needs, broken into lines at the label's width.
int neededHeight(HWND label) {
    RECT place = placeOf(label);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(label, text.data(), int(text.size()))));
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, place.right - place.left, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return r.bottom;
}

// The explanation wraps onto a second line in every language; the label is
// as tall as its lines (never less than its 26 pixels), in the same place.
TEST_F(FirstRunScreen, TheWrappedExplanationShowsAllItsLines) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    HWND w = run.window();
    saveShot(w, "app_first_run_explanation");
    for (int language : {1, 2, 3, 4, 5, 6, 1}) {
        menuAnswer = language;
        command(w, kLanguageButtonId);
        HWND explanation = run.control(1002);
        RECT place = placeOf(explanation);
        EXPECT_EQ(place.left, 8) << language;
        EXPECT_EQ(place.top, 80) << language;
        EXPECT_EQ(place.right - place.left, 624) << language;
        EXPECT_EQ(place.bottom - place.top, std::max(26, neededHeight(explanation))) << language;
        // The title and the placeholder stay one line high, as placed.
        EXPECT_EQ(placeOf(run.control(1001)).bottom - placeOf(run.control(1001)).top, 26);
        EXPECT_EQ(placeOf(run.control(1004)).bottom - placeOf(run.control(1004)).top, 13);
    }
    saveShot(w, "app_first_run_explanation_after_switches");
}

TEST_F(FirstRunScreen, RelabellingWithoutAFolderShowsTheTranslatedPlaceholder) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    menuAnswer = 3;
    command(run.window(), kLanguageButtonId);
    EXPECT_EQ(textOf(run.control(1004)), "<kein Ordner ausgew\xE4hlt>");
    EXPECT_EQ(textOf(run.control(1005)), "Support NUV-BASIC! at nuv.example.com");
}

TEST(AppWindowPosition, SystemCommandWritesThePositionAndTheNextStartHonoursIt) {
    Installation inst;
    {
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
        SetWindowPos(run.window(), nullptr, 123, 87, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The close box: the position is stored before the window ends.
        PostMessageW(run.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(run.waitForEnd());
    }
    EXPECT_EQ(readFile(inst.positionPath()), "123\r\n87\r\n");

    // Off the visible screen is honoured too.
    writeFile(inst.positionPath(), " -40\r\n 2000\r\n");
    {
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(0, 1001));
        RECT r;
        GetWindowRect(run.window(), &r);
        EXPECT_EQ(r.left, -40);
        EXPECT_EQ(r.top, 2000);
    }
    writeFile(inst.positionPath(), "123\r\n87\r\n");
    {
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
        RECT r;
        GetWindowRect(run.window(), &r);
        EXPECT_EQ(r.left, 123);
        EXPECT_EQ(r.top, 87);
        // MsgCloseWindow ends the window without storing the position.
        SetWindowPos(run.window(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    EXPECT_EQ(readFile(inst.positionPath()), "123\r\n87\r\n");
}

} // namespace
} // namespace tansy::apptest

namespace tansy::apptest {
namespace {

BOOL CALLBACK findVisibleDialog(HWND window, LPARAM found) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (IsWindowVisible(window) && std::wstring(cls) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collectText(HWND child, LPARAM text) {
    *reinterpret_cast<std::string*>(text) += textOf(child) + "|";
    return TRUE;
}

// Reads the first box the thread shows, then closes it with its close box.
std::string answerBoxOf(DWORD threadId) {
    for (int i = 0; i < 250; ++i) {
        HWND box = nullptr;
        EnumThreadWindows(threadId, findVisibleDialog, reinterpret_cast<LPARAM>(&box));
        if (box) {
            std::string text = textOf(box) + "|";
            EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&text));
            PostMessageW(box, WM_CLOSE, 0, 0);
            return text;
        }
        Sleep(20);
    }
    return "(no box)";
}

TEST(AppHomeCheck, UnwritableHomeIsReportedAndWritableHomePasses) {
    TempDir home;
    Settings saved = settings();
    settings().homeDirectory = home.path();
    EXPECT_EQ(checkHomeWritable(), 1);
    EXPECT_EQ(GetFileAttributesA((home.path() + "dummy.test").c_str()), INVALID_FILE_ATTRIBUTES);

    settings().homeDirectory = home.path() + "missing\\";
    std::string seen;
    DWORD self = GetCurrentThreadId();
    std::thread watcher([&] { seen = answerBoxOf(self); });
    EXPECT_EQ(checkHomeWritable(), 0);
    watcher.join();
    EXPECT_NE(seen.find("Tansy APK|"), std::string::npos) << seen;
    EXPECT_NE(seen.find("You don't have the rights to write in"), std::string::npos) << seen;
    EXPECT_NE(seen.find(home.path() + "missing\\"), std::string::npos) << seen;
    settings() = saved;
}

TEST(AppHomeCheck, AStaleProbeThatCannotBeReplacedDoesNotPassForAWrite) {
    TempDir home;
    Settings saved = settings();
    settings().homeDirectory = home.path();
    const std::string probe = home.path() + "dummy.test";
    writeFile(probe, "old");
    // Held open by another program, which shares it with nobody: it can be
    // neither removed nor written, but it exists.
    HANDLE held = CreateFileA(probe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string seen;
    DWORD self = GetCurrentThreadId();
    std::thread watcher([&] { seen = answerBoxOf(self); });
    EXPECT_EQ(checkHomeWritable(), 0);
    watcher.join();
    CloseHandle(held);
    EXPECT_NE(seen.find("You don't have the rights to write in"), std::string::npos) << seen;
    EXPECT_EQ(readFile(probe), "old"); // not ours: left as it was
    settings() = saved;
}

} // namespace
} // namespace tansy::apptest
