// The program started in-process: first start, language choice at start-up,
// the translator's test file, and the screen after the splash.
#include "app_program_run_win.h"

#include "app/main_window_win.h"
#include "app/menus_win.h"
#include "config/settings.h"
#include "config/shipped_base_apk.h"
#include "app/startup_checks_win.h"
#include "common/md5.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace tansy::apptest {
namespace {

// Screen number of the first-run screen, as waitForScreen takes it; the tests below use 0 for the
// splash and 2 for the projects screen.
constexpr int kFirstRun = 1;

// Looks the item up by command id (MF_BYCOMMAND), not by position. The 128-element buffer keeps at
// most 127 characters.
std::string menuItemText(HMENU menu, int item) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(item), text, 128, MF_BYCOMMAND);
    std::wstring w(text);
    // Each wchar_t is widened into a char16_t of the same size on Windows, so utf16ToAnsi yields
    // single-byte text like the "\xE7" and "\xEE" in the expectations.
    return utf16ToAnsi(std::u16string(w.begin(), w.end()));
}

std::string environmentPath() {
    char buffer[32768] = {};
    // If PATH is missing or too long for the buffer, nothing is written and the zero-filled buffer
    // gives an empty string.
    GetEnvironmentVariableA("PATH", buffer, sizeof buffer);
    return buffer;
}

TEST(AppStartup, FirstStartWritesTheBaseApkRecordAndShowsTheFirstRunScreen) {
    Installation inst;
    ProgramRun run(inst);

    // The splash screen: one picture over the whole client area, no language button.
    ASSERT_TRUE(run.waitForScreen(0, 1001));
    EXPECT_EQ(run.control(kLanguageButtonId), nullptr);
    RECT client;
    GetClientRect(run.window(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 400);
    saveShot(run.window(), "app_splash");

    // Screen 1 counts as shown once its Next button, control 1006, exists.
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    EXPECT_EQ(textOf(run.window()), "Tansy APK v2016-07-27 based on NUV-BASIC! v01.88.01");
    LONG style = GetWindowLongW(run.window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);

    // The three keys, the digest being that of the base APK the build ships.
    std::string shipped = md5HexOfFile(TANSY_BINARY_DIR "/tools/Basic.apk");
    // An MD5 digest in hex is 32 characters, so a short or empty result means the shipped APK was
    // not read.
    ASSERT_EQ(shipped.size(), 32u);
    EXPECT_EQ(shippedBaseApkDigest(), shipped);
    // The file must hold exactly these three keys, in this order, with CRLF line ends. The folder
    // value is the install path with its trailing backslash.
    EXPECT_EQ(readFile(inst.iniPath()),
              "[Config]\r\nnuv_version=v01.88.01\r\nnuv_checksum=" + shipped +
                  "\r\nnuvta_folder=" + inst.install.path() + "\r\n");
    EXPECT_EQ(GetFileAttributesA((inst.appData.path() + "TansyAPK\\system\\framework").c_str()) &
                  FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // rfind with position 0 only matches at the start, so this checks that the tools folder was
    // put first on PATH.
    EXPECT_EQ(environmentPath().rfind(inst.install.path() + "tools;", 0), 0u);

    // The first-run screen in English, Next disabled, the language button there.
    EXPECT_EQ(textOf(run.control(1001)), "Welcome to Tansy APK");
    EXPECT_EQ(textOf(run.control(1003)), "Select");
    EXPECT_EQ(textOf(run.control(1004)), "<no folder selected>");
    EXPECT_EQ(textOf(run.control(1006)), "Next");
    EXPECT_FALSE(IsWindowEnabled(run.control(1006)));
    EXPECT_NE(run.control(kLanguageButtonId), nullptr);
    EXPECT_EQ(clickableIds(), "<1005>");
    // Item 1 is English; six items means the built-in languages alone, with no test-language file
    // present.
    EXPECT_TRUE(languageItemChecked(1));
    EXPECT_EQ(GetMenuItemCount(languageMenu()), 6);
    EXPECT_EQ(menuItemText(languageMenu(), 2), "Fran\xE7"
                                               "ais");
    saveShot(run.window(), "app_first_run");
}

TEST(AppStartup, UnknownLanguageCodeStartsInEnglishAndStaysInTheFile) {
    Installation inst;
    CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
    writeFile(inst.iniPath(), "[Config]\r\nlanguage_code=XX\r\nnuv_version=v01.90\r\n"
                              "nuv_checksum=ABC\r\n");
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006));
    EXPECT_EQ(textOf(run.control(1003)), "Select");
    // The unknown code XX falls back to EN in memory, while the file below still holds XX.
    EXPECT_EQ(settings().languageCode, "EN");
    for (int item = 1; item <= 6; ++item)
        EXPECT_EQ(languageItemChecked(item), item == 1) << item;
    // A recorded base APK is kept; only the folder is written.
    EXPECT_EQ(textOf(run.window()), "Tansy APK v2016-07-27 based on NUV-BASIC! v01.90");
    // The recorded version and checksum stay as written; nuvta_folder is appended after them.
    EXPECT_EQ(readFile(inst.iniPath()), "[Config]\r\nlanguage_code=XX\r\nnuv_version=v01.90\r\n"
                                        "nuv_checksum=ABC\r\nnuvta_folder=" +
                                            inst.install.path() + "\r\n");
}

// A lng_test.xml in the install folder adds a seventh menu item, named from its UTF-8 name and
// marked "(dev)".
TEST(AppStartup, TestLanguageFileAddsItemSeven) {
    struct Case {
        const char* code;
        int checked;
        const char* select;
    } cases[] = {
        {"XY", 7, "Pick"},         // the test file's own texts
        {"DE", 3, "Ausw\xE4hlen"}, // a built-in code wins over the test file
    };
    for (const Case& c : cases) {
        Installation inst;
        writeFile(inst.install.path() + "lng_test.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language code=\"XY\" "
                  "name=\"Kl\xC3\xAEngon\">\n<screen id=\"1\"><label id=\"3\">Pick</label>"
                  "</screen>\n</language>\n");
        CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), std::string("[Config]\r\nlanguage_code=") + c.code + "\r\n");
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(kFirstRun, 1006)) << c.code;
        EXPECT_EQ(GetMenuItemCount(languageMenu()), 7) << c.code;
        EXPECT_EQ(menuItemText(languageMenu(), 7), "Kl\xEEngon (dev)") << c.code;
        for (int item = 1; item <= 7; ++item) {
            // The code and item number are streamed so a failure names the case and item.
            EXPECT_EQ(languageItemChecked(item), item == c.checked) << c.code << item;
        }
        EXPECT_EQ(textOf(run.control(1003)), c.select) << c.code;
    }
}

TEST(AppStartup, HomeDirectorySetLeadsToTheProjectsScreen) {
    Installation inst;
    CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
    writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + inst.install.path() + "\r\n");
    ProgramRun run(inst);
    ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
    // The projects screen: the new-project tile first, About last.
    ASSERT_TRUE(run.waitForScreen(2, 1042));
    EXPECT_NE(run.control(1001), nullptr);
    EXPECT_EQ(textOf(run.control(1042)), "About");
    // No control 1043 exists, so About is the last tile.
    EXPECT_EQ(run.control(1043), nullptr);
}

TEST(AppStartup, FailedChecksEndTheProgramWithoutSavingThePosition) {
    Installation inst;
    // Checks that return false make the program end right after the splash.
    setEnvironmentChecks([](long long&) { return false; });
    {
        ProgramRun run(inst);
        EXPECT_TRUE(run.waitForEnd());
    }
    setEnvironmentChecks(nullptr);
    EXPECT_EQ(GetFileAttributesA(inst.positionPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST(AppStartup, ClosingDuringTheSplashLeavesTheChecksRunningAndKnown) {
    Installation inst;
    // Manual-reset events stay signalled once set, so a later wait on them still succeeds.
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    setEnvironmentChecks([entered, release](long long&) {
        SetEvent(entered);
        // Holds the checks for up to 30 s, until the test sets release.
        WaitForSingleObject(release, 30000);
        return true;
    });
    {
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(0, 1001));
        // Closing only after the checks have started ensures they are running when the window
        // goes.
        ASSERT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
        PostMessageW(run.window(), WM_CLOSE, 0, 0);
        // The window ends without waiting for the checks...
        EXPECT_TRUE(run.waitForEnd());
        // ...and the program knows that they still run, so that the process
        // does not tear down what they use.
        EXPECT_TRUE(workersRunning());
        SetEvent(release);
    }
    DWORD start = GetTickCount();
    // Polls every 20 ms for up to 15 s. The unsigned subtraction stays correct even if the tick
    // count wraps.
    while (workersRunning() && GetTickCount() - start < 15000)
        Sleep(20);
    EXPECT_FALSE(workersRunning());
    // Cleared only after the workers stop, since the running lambda uses both event handles; the
    // handles are closed last.
    setEnvironmentChecks(nullptr);
    CloseHandle(entered);
    CloseHandle(release);
}

} // namespace
} // namespace tansy::apptest
