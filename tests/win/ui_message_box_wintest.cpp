#include "ui/message_box_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "ui/button_captions.h"
#include "ui/message_box_layout.h"
#include "ui_test_support.h"

namespace tansy {
namespace {

using test::focusOf;
using test::waitForDialog;
using test::windowText;

// What a box showed while it was open.
struct Seen {
    bool opened = false;
    std::wstring title;
    std::vector<std::wstring> buttons;
    bool hasIcon = false;
    int labelWidth = 0;
    int labelHeight = 0;
    HWND focusAtOpening = nullptr;
    HWND firstButton = nullptr;
};

// Shows a box on this thread while a helper thread looks at it and then
// acts on it (as a user would: keys, clicks, the close box). The box is
// closed in any case, so a failing test never hangs.
int runBox(const std::string& text, const std::string& title, unsigned style,
           const std::function<void(HWND box, DWORD guiThread)>& act, Seen& seen,
           HWND parent = nullptr) {
    DWORD gui = GetCurrentThreadId();
    std::thread user([&] {
        HWND box = waitForDialog(gui);
        if (!box) return;
        Sleep(200); // let it paint
        seen.opened = true;
        seen.title = windowText(box);
        for (int id = kFirstButtonId; id <= kLastButtonId; ++id)
            if (HWND button = GetDlgItem(box, id)) seen.buttons.push_back(windowText(button));
        HWND icon = GetDlgItem(box, kIconControlId);
        seen.hasIcon = icon && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
        RECT label{};
        GetWindowRect(GetDlgItem(box, kTextControlId), &label);
        seen.labelWidth = label.right - label.left;
        seen.labelHeight = label.bottom - label.top;
        seen.focusAtOpening = focusOf(gui);
        seen.firstButton = GetDlgItem(box, kFirstButtonId);
        act(box, gui);
        for (int i = 0; i < 100 && IsWindow(box); ++i)
            Sleep(20);
        if (IsWindow(box)) PostMessageW(box, WM_CLOSE, 0, 0);
    });
    int result = showMessageBox(parent, text, title, style);
    user.join();
    return result;
}

void pressKey(DWORD guiThread, WPARAM key) {
    HWND focus = focusOf(guiThread);
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = buttonCaptions();
        setMessageBoxFont("Lucida Console", 10, 0x000000, 0xFFFFFF);
    }
    void TearDown() override { buttonCaptions() = saved_; }
    static void useFrench() {
        ButtonCaptions& c = buttonCaptions();
        c.cancel = "&Annuler";
        c.retry = "&R\xE9"
                  "essayer";
        c.continueCaption = "&Continuer";
        c.yes = "&Oui";
        c.no = "&Non";
        c.abort = "A&bandonner";
        c.ignore = "&Ignorer";
        c.ok = "&OK";
    }

  private:
    ButtonCaptions saved_;
};

TEST_F(MessageBoxTest, YesNoCancelInTheCurrentLanguageAndNoReturnsTwo) {
    useFrench();
    Seen seen;
    int result = runBox(
        "Enregistrer le projet ?", "Tansy APK", 35,
        [](HWND box, DWORD) { SendMessageW(GetDlgItem(box, kFirstButtonId + 1), BM_CLICK, 0, 0); },
        seen);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Oui", L"&Non", L"&Annuler"}));
    EXPECT_EQ(seen.title, L"Tansy APK");
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(result, 2);
}

TEST_F(MessageBoxTest, EnterRightAfterOpeningPressesTheFirstButton) {
    Seen seen;
    int result = runBox(
        "Continue?", "Tansy APK", 36, [](HWND, DWORD gui) { pressKey(gui, VK_RETURN); }, seen);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.focusAtOpening, seen.firstButton);
    EXPECT_EQ(result, 1);
}

TEST_F(MessageBoxTest, EnterPressesTheButtonThatLastHadTheFocus) {
    Seen seen;
    int result = runBox(
        "Continue?", "Tansy APK", 35,
        [](HWND box, DWORD gui) {
            // Tab twice: from Yes over No to Cancel.
            pressKey(gui, VK_TAB);
            Sleep(100);
            pressKey(gui, VK_TAB);
            Sleep(100);
            (void)box;
            pressKey(gui, VK_RETURN);
        },
        seen);
    EXPECT_EQ(result, 3);
}

TEST_F(MessageBoxTest, ClosedWithoutAButtonReturnsZero) {
    Seen seen;
    EXPECT_EQ(runBox(
                  "Escape", "", 35, [](HWND, DWORD gui) { pressKey(gui, VK_ESCAPE); }, seen),
              0);
    ASSERT_TRUE(seen.opened);
    Seen closed;
    EXPECT_EQ(runBox(
                  "Close box", "", 36, [](HWND box, DWORD) { PostMessageW(box, WM_CLOSE, 0, 0); },
                  closed),
              0);
    ASSERT_TRUE(closed.opened);
}

TEST_F(MessageBoxTest, CancelTryContinueShowsItsThreeCaptions) {
    buttonCaptions() = ButtonCaptions{}; // the defaults fill in
    Seen seen;
    int result = runBox(
        "Try again?", "Tansy APK", 6,
        [](HWND box, DWORD) { SendMessageW(GetDlgItem(box, kFirstButtonId + 2), BM_CLICK, 0, 0); },
        seen);
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Cancel", L"&Retry", L"C&ontinue"}));
    EXPECT_FALSE(seen.hasIcon);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(buttonCaptions().cancel, "&Cancel"); // the default stays
}

TEST_F(MessageBoxTest, AOneWordTextGetsTheMinimumWidthAndEmptyTitleTheProgramName) {
    Seen seen;
    runBox(
        "Done", "", 64, [](HWND, DWORD gui) { pressKey(gui, VK_RETURN); }, seen);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.labelWidth, 160);
    EXPECT_EQ(seen.title, L"tansy_wintests");
    EXPECT_EQ(seen.buttons.size(), 1u);
}

TEST_F(MessageBoxTest, ALongLineWrapsWithin380PixelsAndGrowsTheLabel) {
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "several words ";
    Seen longSeen, shortSeen;
    runBox(
        line, "T", 0, [](HWND, DWORD gui) { pressKey(gui, VK_RETURN); }, longSeen);
    runBox(
        line.substr(0, 120), "T", 0, [](HWND, DWORD gui) { pressKey(gui, VK_RETURN); }, shortSeen);
    EXPECT_EQ(longSeen.labelWidth, 380);
    EXPECT_EQ(shortSeen.labelWidth, 380);
    EXPECT_GT(longSeen.labelHeight, shortSeen.labelHeight);
}

TEST_F(MessageBoxTest, AButtonListGivesItsOwnButtons) {
    Seen seen;
    DWORD gui = GetCurrentThreadId();
    std::thread user([&] {
        HWND box = waitForDialog(gui);
        if (!box) return;
        for (int id = kFirstButtonId; id <= kLastButtonId; ++id)
            if (HWND button = GetDlgItem(box, id)) seen.buttons.push_back(windowText(button));
        SendMessageW(GetDlgItem(box, kFirstButtonId + 1), BM_CLICK, 0, 0);
        Sleep(300);
        if (IsWindow(box)) PostMessageW(box, WM_CLOSE, 0, 0);
    });
    int result = showMessageBox(nullptr, "Which?", "Tansy APK", 0, "One;Two;Three");
    user.join();
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"One", L"Two", L"Three"}));
    EXPECT_EQ(result, 2);
}

TEST_F(MessageBoxTest, ScreenshotsOfAQuestionAndAnError) {
    useFrench();
    test::HostWindow owner(640, 400, L"Tansy APK");
    Seen question, error;
    runBox(
        "Voulez-vous enregistrer les modifications de ce projet avant de quitter ?", "Tansy APK",
        35,
        [](HWND box, DWORD gui) {
            EXPECT_TRUE(test::saveScreenshot(box, "message_box_35"));
            pressKey(gui, VK_ESCAPE);
        },
        question, owner.get());
    runBox(
        "The tools folder is missing 3 files.\rPlease reinstall Tansy APK.", "Tansy APK", 16,
        [](HWND box, DWORD gui) {
            EXPECT_TRUE(test::saveScreenshot(box, "message_box_16"));
            pressKey(gui, VK_RETURN);
        },
        error, owner.get());
    EXPECT_TRUE(question.opened);
    EXPECT_TRUE(error.opened);
}

//--- dialog helpers ----------------------------------------------------------

TEST(CentreOnParent, CentresOnTheParentsClientArea) {
    test::HostWindow parent(600, 400);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                 parent.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
    centreOnParent(child);
    RECT r;
    GetWindowRect(child, &r);
    POINT origin{0, 0};
    ClientToScreen(parent.get(), &origin);
    EXPECT_EQ(r.left, origin.x + 200);
    EXPECT_EQ(r.top, origin.y + 150);
    DestroyWindow(child);
}

// A modal dialog with addDialogKeys and nothing else: Enter and Escape must
// still send commands 1 and 2.
INT_PTR CALLBACK keysDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        addDialogKeys(dialog);
        CreateWindowExW(0, L"EDIT", L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 5, 5,
                        100, 40, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetFocus(GetWindow(dialog, GW_CHILD));
        return FALSE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 100 + LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

int runKeysDialog(WPARAM key) {
    struct {
        DLGTEMPLATE head;
        WORD menu, windowClass, title;
    } tmpl{};
    tmpl.head.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    tmpl.head.cx = 120;
    tmpl.head.cy = 60;
    DWORD gui = GetCurrentThreadId();
    std::thread user([&] {
        HWND box = waitForDialog(gui);
        if (!box) return;
        Sleep(100);
        pressKey(gui, key);
        for (int i = 0; i < 50 && IsWindow(box); ++i)
            Sleep(20);
        if (IsWindow(box)) PostMessageW(box, WM_CLOSE, 0, 0);
    });
    INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tmpl.head, nullptr, &keysDialogProc, 0);
    user.join();
    return static_cast<int>(result);
}

TEST(AddDialogKeys, EnterAndEscapeSendCommandsOneAndTwo) {
    // The focused multi-line edit wants Enter for itself; the keys still win.
    EXPECT_EQ(runKeysDialog(VK_RETURN), 101);
    EXPECT_EQ(runKeysDialog(VK_ESCAPE), 102);
}

} // namespace
} // namespace tansy
