// The about screen with its coloured tabs, and the read-me windows.
#include "app_program_run_win.h"
#include "device_win_support.h"

#include "app/main_window_win.h"
#include "config/settings.h"
#include "common/addresses.h"
#include "net/system_info.h"
#include "platform/shell_seam_win.h"
#include "project/project.h"
#include "screens/about_texts.h"
#include "screens/screens_win.h"
#include "ui/colour_tabs_win.h"
#include "ui/rich_label_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace tansy::apptest {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr WPARAM kFindDown = 1; // FR_DOWN of the common dialogs

// SetUp makes a TansyAPK folder under the installation's application data, writes a settings file
// whose apk_folder is that home, and installs handlers that record opened files and links instead
// of acting on them. TearDown removes both handlers and clears the recreated-window flag.
class AboutScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        // home is expected to end with a separator. It is joined directly to "TansyAPK" here, and
        // a later check drops its last character.
        home = inst.appData.path();
        CreateDirectoryA((home + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home + "\r\n");
        // Returning true reports the open as done, so no real program is started.
        setShellOpenHandler([this](const std::string& file, const std::string&) {
            opened.push_back(file);
            return true;
        });
        setLinkOpener([this](const std::string& link) { links.push_back(link); });
    }
    void TearDown() override {
        setShellOpenHandler(nullptr);
        setLinkOpener(nullptr);
        // The flag is cleared so that each test starts with it false.
        mainWindowRecreated() = false;
    }

    Installation inst;
    std::string home;
    std::vector<std::string> opened;
    std::vector<std::string> links;
};

// The buffer gets one extra character for the terminator GetWindowTextA writes, and is then cut
// back to the n characters of text.
std::string richText(HWND label) {
    int n = GetWindowTextLengthA(label);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(label, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The first row, from the top, with ink (not white) between left and right.
int firstInkRow(HDC dc, int left, int right, int height) {
    // The scan goes row by row from the top and stops at the first pixel that differs from white;
    // -1 means the area holds no ink at all.
    for (int y = 0; y < height; ++y)
        for (int x = left; x < right; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) return y;
    return -1;
}

// Whether a pixel of the row is closer to colour than to the others.
bool rowHasColour(HDC dc, int y, int left, int right, COLORREF colour) {
    // Pixels are compared with ==, so only a pixel of exactly that colour counts.
    for (int x = left; x < right; ++x)
        if (GetPixel(dc, x, y) == colour) return true;
    return false;
}

// Sends a tab control's notification to the main window as the control does.
void notifyTabs(HWND window, HWND tabs, UINT code) {
    // 1001 is the tab control's ID, used both in the header and as the message's wParam.
    NMHDR header{tabs, 1001, code};
    SendMessageW(window, WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&header));
}

// A left button press on the first occurrence of text in a rich label, as
// the label reports it to its host.
void clickLink(HWND label, const std::string& text) {
    // The range {0, -1} searches the whole text, and the found range in chrgText becomes the
    // link's range. The notification goes to the label's parent with the label's own ID, as a real
    // click would.
    FINDTEXTEXA find{};
    find.chrg = {0, -1};
    find.lpstrText = text.c_str();
    SendMessageA(label, EM_FINDTEXTEX, kFindDown, reinterpret_cast<LPARAM>(&find));
    ENLINK link{};
    link.nmhdr = {label, static_cast<UINT_PTR>(GetDlgCtrlID(label)), EN_LINK};
    link.msg = WM_LBUTTONDOWN;
    link.chrg = find.chrgText;
    SendMessageW(GetParent(label), WM_NOTIFY, link.nmhdr.idFrom, reinterpret_cast<LPARAM>(&link));
}

// Finds the text, selects it, and reads the character format of that selection. The text counts as
// a link only when the format both reports the link property and has it set. Text that is not
// found gives false.
bool isLink(HWND label, const std::string& text) {
    FINDTEXTEXA find{};
    find.chrg = {0, -1};
    find.lpstrText = text.c_str();
    if (SendMessageA(label, EM_FINDTEXTEX, kFindDown, reinterpret_cast<LPARAM>(&find)) < 0)
        return false;
    // The selection is needed because EM_GETCHARFORMAT with SCF_SELECTION reads the format of the
    // selected text.
    SendMessageA(label, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&find.chrgText));
    CHARFORMAT2A format{};
    // cbSize tells the control which structure it is filling.
    format.cbSize = sizeof format;
    SendMessageA(label, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return (format.dwMask & CFM_LINK) && (format.dwEffects & CFE_LINK);
}

TEST_F(AboutScreen, OpensOnItsFirstTabAndSwitchesPages) {
    ProgramRun run(inst);
    // The test waits for screen 2 with control 1042, then sends a command from that control, which
    // must lead to screen 9.
    ASSERT_TRUE(run.waitForScreen(2, 1042));
    HWND w = run.window();
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(1042, 0), 0);
    ASSERT_EQ(currentScreen(), 9);
    ColorTabs* tabs = aboutTabs();
    ASSERT_NE(tabs, nullptr);
    HWND control = run.control(1001);
    EXPECT_EQ(tabs->control(), control);
    EXPECT_EQ(textOf(run.control(1002)), "Back");
    const char* captions[] = {"Buy me a beer", "Changelog", "Thanks", "Components", "License"};
    ASSERT_EQ(tabs->tabCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs->caption(i), captions[i]);
        // Only the first page is visible at the start.
        EXPECT_EQ(IsWindowVisible(tabs->page(i)) != FALSE, i == 0) << i;
    }
    EXPECT_EQ(SendMessageW(control, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_NE(richText(GetDlgItem(tabs->page(0), 1011)).find("NUV-BASIC! Tansy APK"),
              std::string::npos);
    saveShot(w, "about_first_tab");

    // The selected caption: black and 4 pixels lower than the grey ones.
    int rows[2] = {-1, -1};
    // The first tab is drawn twice into a 140 by 30 memory bitmap, unselected and then selected,
    // by sending WM_DRAWITEM to the main window as the tab control would.
    onGui(w, [&] {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 140, 30);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int selected = 0; selected < 2; ++selected) {
            RECT all{0, 0, 140, 30};
            // The bitmap is filled black first, so any pixel the handler leaves unpainted stays
            // black and shows where the handler did not draw.
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_TAB;
            item.CtlID = 1001;
            item.itemID = 0;
            item.itemState = selected ? ODS_SELECTED : 0;
            item.hwndItem = control;
            item.hDC = dc;
            item.rcItem = {0, 0, 140, 30};
            EXPECT_EQ(
                SendMessageW(mainWindow(), WM_DRAWITEM, 1001, reinterpret_cast<LPARAM>(&item)),
                TRUE);
            // Below the 3 (or 7) pixels of background, the caption's first ink.
            int frame = GetSystemMetrics(SM_CXFRAME);
            EXPECT_EQ(GetPixel(dc, frame + 1, 1), kWhite) << "the tab's background";
            EXPECT_EQ(GetPixel(dc, frame - 1, 1), RGB(0, 0, 0)) << "the frame width is left";
            rows[selected] = firstInkRow(dc, frame, 140 - frame, 30);
            // The caption's colour: black when selected, grey otherwise.
            bool black = false, grey = false;
            // This loop runs from the caption's first ink row to the bottom. When firstInkRow
            // found nothing (-1), the y >= 0 test keeps the loop from running.
            for (int y = rows[selected]; y >= 0 && y < 30; ++y) {
                black = black || rowHasColour(dc, y, frame, 140 - frame, RGB(0, 0, 0));
                grey = grey || rowHasColour(dc, y, frame, 140 - frame, RGB(120, 120, 120));
            }
            EXPECT_EQ(black, selected == 1);
            EXPECT_EQ(grey, selected == 0);
        }
        // Another owner-drawn control of the window is none of its business.
        DRAWITEMSTRUCT other{};
        other.CtlID = 1002;
        other.hDC = dc;
        // A DrawItem call for control 1002 must return 0, meaning the tabs leave that control
        // alone.
        EXPECT_EQ(tabs->DrawItem(mainWindow(), 1002, 1002, &other), 0);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    });
    // The grey caption's ink starts at row 3 or lower, and the selected caption's ink starts
    // exactly 4 rows below it, for example row 3 unselected and row 7 selected.
    ASSERT_GE(rows[0], 3);
    EXPECT_EQ(rows[1], rows[0] + 4);

    // Switching: the old page is hidden first, then the new one shown.
    notifyTabs(w, control, TCN_SELCHANGING);
    EXPECT_FALSE(IsWindowVisible(tabs->page(0)));
    EXPECT_FALSE(IsWindowVisible(tabs->page(1)));
    SendMessageW(control, TCM_SETCURSEL, 1, 0);
    notifyTabs(w, control, TCN_SELCHANGE);
    EXPECT_TRUE(IsWindowVisible(tabs->page(1)));
    // A notification from another control changes nothing.
    NMHDR stray{run.control(1002), 1002, TCN_SELCHANGING};
    SendMessageW(w, WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&stray));
    EXPECT_TRUE(IsWindowVisible(tabs->page(1)));

    // The changelog's first line names the interpreter's version and the system.
    std::string changelog = richText(GetDlgItem(tabs->page(1), 1020));
    // The expected line is built from the stored interpreter version and from what the system-info
    // calls report for the system and processor.
    std::string line = "You are currently running Tansy APK v2016-07-27 based on NUV-BASIC! " +
                       settings().nuvVersion + " under " + std::to_string(osBitness()) + "-bit " +
                       osName() + " on a " + std::to_string(cpuBitness()) + "-bit architecture.";
    size_t at = changelog.find(line);
    ASSERT_NE(at, std::string::npos) << changelog;
    // The first non-whitespace character of the changelog must be the start of this line, so
    // nothing but whitespace comes before it.
    EXPECT_EQ(changelog.find_first_not_of(" \t\r\n\v"), at) << "the first line";
    EXPECT_FALSE(settings().nuvVersion.empty());
    saveShot(w, "about_changelog");

    // Pages 2 to 4 are opened in turn with the same notification order, and their screenshots are
    // named tab3 to tab5.
    for (int page = 2; page < 5; ++page) {
        notifyTabs(w, control, TCN_SELCHANGING);
        SendMessageW(control, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
        notifyTabs(w, control, TCN_SELCHANGE);
        saveShot(w, "about_tab" + std::to_string(page + 1));
    }
    std::string components = richText(GetDlgItem(tabs->page(3), 1040));
    // What the installation runs, the libraries inside apkweld among them,
    // and the optional apktool route; the tools it no longer starts are not named.
    for (const char* tool :
         {"apkweld", "aapt", "adb", "apktool", "zlib", "libgcrypt", "Optional"})
        EXPECT_NE(components.find(tool), std::string::npos) << tool;
    // None of these names may appear anywhere on the components page.
    for (const char* tool : {"openssl", "apksigner", "zipalign", "keytool"})
        EXPECT_EQ(components.find(tool), std::string::npos) << tool;

    // The licence page shows the repository's LICENSE in full, paragraph by paragraph.
    std::ifstream file(wintest::winPath(std::string(TANSY_SOURCE_DIR) + "/LICENSE"), std::ios::binary);
    std::ostringstream licence;
    licence << file.rdbuf();
    ASSERT_FALSE(licence.str().empty());
    std::string shown = richText(GetDlgItem(tabs->page(4), 1050));
    // Each paragraph of the markup ends in "[eol][eop]", which is 10 characters long. Each
    // paragraph must appear in the shown text after the previous one, and any text after the last
    // marker is not checked.
    std::string markup = licenceMarkup(licence.str());
    size_t from = 0;
    for (size_t start = 0, end; (end = markup.find("[eol][eop]", start)) != std::string::npos;
         start = end + 10) {
        std::string paragraph = markup.substr(start, end - start);
        size_t found = shown.find(paragraph, from);
        ASSERT_NE(found, std::string::npos) << paragraph << "\n--- shown:\n" << shown;
        from = found + paragraph.size();
    }
}

TEST_F(AboutScreen, DonationPictureLinksAndBack) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(2, 1042));
    HWND first = run.window();
    SendMessageW(first, WM_COMMAND, MAKEWPARAM(1042, 0), 0);
    ColorTabs* tabs = aboutTabs();
    ASSERT_NE(tabs, nullptr);
    HWND note = tabs->page(0);
    HWND picture = GetDlgItem(note, 1010);
    ASSERT_NE(picture, nullptr);
    // The ID 1010 must be listed among the clickable IDs as "<1010>".
    EXPECT_NE(clickableIds().find("<1010>"), std::string::npos);
    // A click on the picture, as the picture reports it to its page.
    SendMessageW(note, WM_COMMAND, MAKEWPARAM(1010, 0), reinterpret_cast<LPARAM>(picture));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kDonationPage);
    // The hand cursor over it: the request reaches the main window.
    EXPECT_EQ(SendMessageW(picture, WM_SETCURSOR, reinterpret_cast<WPARAM>(picture),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);

    // A link in a page opens in the browser.
    HWND licence = GetDlgItem(tabs->page(4), 1050);
    // rfind with position 0 checks that the recorded link begins with kSourcePage.
    clickLink(licence, kSourcePage);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].rfind(kSourcePage, 0), 0u);

    // Back: a new window on the projects screen.
    PostMessageW(first, WM_COMMAND, MAKEWPARAM(1002, 0), 0);
    DWORD start = GetTickCount();
    while ((run.window() == first || !run.window()) && GetTickCount() - start < 10000)
        Sleep(20);
    ASSERT_NE(run.window(), first);
    ASSERT_TRUE(run.waitForScreen(2, 1042));
    // The tabs are gone once the about screen has been left.
    EXPECT_EQ(aboutTabs(), nullptr);
    PostMessageW(run.window(), 2022 /* MsgCloseWindow */, 0, 0);
    EXPECT_TRUE(run.waitForEnd());
}

//--- the read-me window --------------------------------------------------------

struct FoundWindow {
    std::wstring title;
    HWND window = nullptr;
};

// EnumWindows calls this for each top-level window. It returns FALSE to stop at the first visible
// window whose title matches exactly, and TRUE to go on searching. Titles are read into 256 wide
// characters.
BOOL CALLBACK findByTitle(HWND window, LPARAM lParam) {
    auto* found = reinterpret_cast<FoundWindow*>(lParam);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) && found->title == title) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Up to 250 rounds 20 ms apart, about 5 seconds, before giving up with nullptr.
HWND waitForTopWindow(const std::wstring& title) {
    FoundWindow found{title};
    for (int i = 0; i < 250 && !found.window; ++i) {
        EnumWindows(findByTitle, reinterpret_cast<LPARAM>(&found));
        if (!found.window) Sleep(20);
    }
    return found.window;
}

TEST_F(AboutScreen, ReadMeForEachConnectionKindSeveralAtOnce) {
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(2, 1042));
    HWND w = run.window();
    struct Case {
        ConnectionKind kind;
        const char* language;
        const wchar_t* title;
        const char* expected; // a part of the text
    };
    const Case cases[] = {
        {kConnectionComputerFolder, "EN", L"Local program and resources",
         "\\nuv-basic\\source\\"},
        {kConnectionWifi, "EN", L"WiFi connection",
         "You can download the TansyAPK WiFi app for Android at:"},
        {kConnectionUsb, "EN", L"USB cable connection", "USB debugging"},
        {kConnectionUsb, "FR", L"Connexion par c\u00e2ble USB", "Android Debug Bridge (adb)"},
    };
    std::vector<HWND> windows;
    for (const Case& c : cases) {
        onGui(w, [&] {
            // The screen is relabelled only when the language really changes.
            if (settings().languageCode != c.language) {
                settings().languageCode = c.language;
                relabelScreen();
            }
            gProject.connectionKind = c.kind;
            showReadMe();
        });
        HWND readMe = waitForTopWindow(c.title);
        ASSERT_NE(readMe, nullptr) << c.kind;
        windows.push_back(readMe);
        // The read-me window must run on a thread other than the program's GUI thread.
        EXPECT_NE(GetWindowThreadProcessId(readMe, nullptr), run.guiThread()) << "its own thread";
        HWND label = GetDlgItem(readMe, 1001);
        std::string text = richText(label);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_EQ(text.find("XXX"), std::string::npos) << text;
        RECT client;
        GetClientRect(readMe, &client);
        // The client area must be 627 by 148, with the label at 2,2 sized 607 by 144.
        EXPECT_EQ(client.right, 627);
        EXPECT_EQ(client.bottom, 148);
        RECT box;
        GetWindowRect(label, &box);
        // The RECT is passed as its two corner POINTs and mapped from screen coordinates into the
        // read-me window's client coordinates.
        MapWindowPoints(nullptr, readMe, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, 2);
        EXPECT_EQ(box.top, 2);
        EXPECT_EQ(box.right - box.left, 607);
        EXPECT_EQ(box.bottom - box.top, 144);
        RECT r;
        GetWindowRect(readMe, &r);
        RECT main;
        GetWindowRect(w, &main);
        // The read-me window opens 50 pixels right of and 53 pixels below the main window's
        // top-left corner.
        EXPECT_EQ(r.left, main.left + 50);
        EXPECT_EQ(r.top, main.top + 53);
        if (c.kind == 1) {
            // The home folder loses its last character before the path is added, so a home of
            // "C:\\h\\" gives "C:\\h\\nuv-basic\\source\\".
            std::string shown = home.substr(0, home.size() - 1) + "\\nuv-basic\\source\\";
            EXPECT_NE(text.find(shown), std::string::npos) << text;
        }
        if (c.kind == 2) {
            EXPECT_NE(text.find(kCompanionStorePage), std::string::npos) << text;
            EXPECT_TRUE(isLink(label, kCompanionStorePage));
            clickLink(label, kCompanionStorePage);
            ASSERT_EQ(links.size(), 1u);
            EXPECT_EQ(links[0], kCompanionStorePage);
        }
        // The screenshot's name ends with "_FR" only for a language other than EN.
        saveShot(readMe, "readme_kind" + std::to_string(c.kind) +
                             (std::string(c.language) == "EN" ? "" : "_" + std::string(c.language)));
        // The windows open from the same place: the next one must be found anew.
        SetWindowTextW(readMe, (std::wstring(c.title) + L" (seen)").c_str());
    }
    // The language and connection kind are set back to their starting values.
    onGui(w, [] {
        settings().languageCode = "EN";
        relabelScreen();
        gProject.connectionKind = kConnectionComputerFolder;
    });
    // The main window ends with the read-me windows open, without a hang.
    PostMessageW(w, 2022 /* MsgCloseWindow */, 0, 0);
    EXPECT_TRUE(run.waitForEnd());
    // Each read-me window outlives the main window. Each is then closed and given up to 5 seconds
    // to disappear.
    for (HWND readMe : windows) {
        EXPECT_TRUE(IsWindow(readMe));
        PostMessageW(readMe, WM_CLOSE, 0, 0);
    }
    for (HWND readMe : windows) {
        DWORD start = GetTickCount();
        while (IsWindow(readMe) && GetTickCount() - start < 5000)
            Sleep(20);
        EXPECT_FALSE(IsWindow(readMe));
    }
}

} // namespace
} // namespace tansy::apptest
