// The main window's animations, frame by frame: each start draws its first
// frame at once, each tick the next one at its place in picture 1001. The
// test stops the system's clock after each start and sends the ticks itself,
// so that every frame can be checked.
#include "app_program_run_win.h"

#include "app/animations_win.h"
#include "app/main_window_win.h"
#include "screens/screens_win.h"
#include "ui/picture_win.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tansy::apptest {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class Animations : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
        writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + inst.appData.path() + "\r\n");
        run = std::make_unique<ProgramRun>(inst);
        ASSERT_TRUE(run->waitForScreen(2, 1042));
        w = run->window();
    }
    void TearDown() override {
        onGui(w, [] { stopAnimationTimer(); });
        run.reset();
    }

    // An empty screen with the picture control 1001 on which animations draw.
    void screenWithPicture(int screen) {
        onGui(w, [screen] {
            beginScreen(screen);
            addPicture(0, 0, 640, 160);
        });
        picture = run->control(1001);
    }
    void startFrozen(void (*start)()) {
        onGui(w, [start] {
            start();
            KillTimer(mainWindow(), animationState().activeTimer);
        });
    }
    void tick(UINT_PTR timer) { SendMessageW(w, WM_TIMER, timer, 0); }

    // True when bitmap name, drawn at width x height, is what picture 1001
    // shows at (x, y), leaving out its first skipLeft columns.
    bool shows(const std::string& name, int x, int y, int width, int height, int skipLeft = 0) {
        bool same = true;
        onGui(w, [&] {
            HWND reference = createPicture(mainWindow(), 1999, 0, 0, width, height);
            ShowWindow(reference, SW_HIDE);
            drawBitmapResource(reference, name, 0, 0, width, height);
            for (int dy = 0; dy < height && same; ++dy)
                for (int dx = skipLeft; dx < width && same; ++dx)
                    same = picturePixel(reference, dx, dy) == picturePixel(picture, x + dx, y + dy);
            DestroyWindow(reference);
        });
        return same;
    }
    bool blank(int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (picturePixel(picture, x, y) != kWhite) return false;
        return true;
    }

    Installation inst;
    std::unique_ptr<ProgramRun> run;
    HWND w = nullptr;
    HWND picture = nullptr;
};

TEST_F(Animations, GearsTurnThroughSixPictures) {
    screenWithPicture(3);
    startFrozen(startGears);
    EXPECT_EQ(animationState().activeTimer, kTimerGears);
    EXPECT_TRUE(shows("GEAR1", 260, 0, 100, 62));
    for (int frame : {2, 3, 4, 5, 6, 1}) {
        tick(kTimerGears);
        EXPECT_TRUE(shows("GEAR" + std::to_string(frame), 260, 0, 100, 62)) << frame;
    }
    saveShot(w, "animation_gears");
}

TEST_F(Animations, UsbCableGrowsBehindThePlugThenThePlugBlinksAtTheEnd) {
    screenWithPicture(3);
    startFrozen(startUsbCable);
    // The stub and the first ten pixels of cable, the plug beyond them.
    for (int x = 145; x < 160; ++x) {
        EXPECT_EQ(picturePixel(picture, x, 124), RGB(106, 127, 86)) << x;
        EXPECT_EQ(picturePixel(picture, x, 125), RGB(0, 13, 0)) << x;
    }
    EXPECT_TRUE(shows("USB_C1", 150, 101, 49, 49, 10));
    tick(kTimerSearch);
    EXPECT_TRUE(shows("USB_C2", 160, 101, 49, 49, 10));
    EXPECT_EQ(picturePixel(picture, 165, 124), RGB(106, 127, 86));
    while (animationState().animPhase == 1)
        tick(kTimerSearch);
    EXPECT_EQ(animationState().animPos, 450);
    tick(kTimerSearch);
    std::string shown = animationState().animFrame == 1 ? "USB_C2" : "USB_C1";
    EXPECT_TRUE(shows(shown, 450, 101, 49, 49));
    tick(kTimerSearch);
    EXPECT_TRUE(shows(shown == "USB_C1" ? "USB_C2" : "USB_C1", 450, 101, 49, 49));
    EXPECT_EQ(picturePixel(picture, 300, 124), RGB(106, 127, 86));
    saveShot(w, "animation_usb_cable");
}

TEST_F(Animations, WifiSymbolRidesASineAndSendsWaves) {
    screenWithPicture(3);
    startFrozen(startWifiSearch);
    // Frames 0 1 2 3 4 3 2 1 0 1 2 ...; waves from the eleventh tick.
    const int frames[] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3};
    for (int pos = 1; pos <= 12; ++pos) {
        if (pos > 1) tick(kTimerSearch);
        int y = 55 + static_cast<int>(std::lround(30 * std::sin(2 * 3.14159265358979 * pos / 20)));
        EXPECT_TRUE(shows("WIF" + std::to_string(frames[pos - 1]), 262, y, 58, 32)) << pos;
        if (pos > 10) {
            EXPECT_TRUE(shows("WAV" + std::to_string(pos - 10), 322, y, 19, 32)) << pos;
        } else {
            EXPECT_TRUE(blank(322, y, 341, y + 32)) << pos;
        }
    }
    saveShot(w, "animation_wifi_search");
}

TEST_F(Animations, WifiTransferCyclesTheWaves) {
    screenWithPicture(5);
    startFrozen(startWifiTransfer);
    for (int wave = 1; wave <= 8; ++wave) {
        if (wave > 1) tick(kTimerTransfer);
        int y = 55 + static_cast<int>(std::lround(
                         30 * std::sin(2 * 3.14159265358979 * animationState().animPos / 20)));
        EXPECT_TRUE(shows("WAV" + std::to_string((wave - 1) % 7 + 1), 322, y, 19, 32)) << wave;
    }
}

TEST_F(Animations, InstallingShowsFourPicturesAndHoldsTheLast) {
    screenWithPicture(8);
    startFrozen(startInstalling);
    EXPECT_TRUE(shows("INST0", 250, 0, 110, 110));
    for (int frame : {1, 2, 3, 3, 0}) {
        tick(kTimerInstalling);
        EXPECT_TRUE(shows("INST" + std::to_string(frame), 250, 0, 110, 110)) << frame;
    }
}

TEST_F(Animations, UsbTransferFillsItsFieldFromTheRight) {
    screenWithPicture(3);
    startFrozen(startUsbTransfer);
    for (int i = 0; i < 80; ++i)
        tick(kTimerTransfer);
    const std::string& text = animationState().animText;
    EXPECT_EQ(text.find_first_not_of("01"), std::string::npos);
    SIZE size = textSize(picture, text, mainFonts().regular);
    EXPECT_LE(size.cx, 380);
    EXPECT_GT(size.cx, 360) << "the stream fills its field";
    // Ink right-aligned in the field, above the cable.
    EXPECT_FALSE(blank(500, 101 - size.cy, 515, 101));
    EXPECT_FALSE(blank(135, 101 - size.cy, 150, 101));
    saveShot(w, "animation_usb_transfer");
}

TEST_F(Animations, UsbTransferDrainsLeftThenShowsTheSelection) {
    struct Case {
        int screen;
        AfterDrain drain;
        int after; // the screen once the stream has run out
    };
    // A failure drains the stream too, and stays on its screen.
    const Case cases[] = {{3, AfterDrain::ShowSelection, 4},
                          {5, AfterDrain::ShowSelection, 5},
                          {3, AfterDrain::Stop, 3}};
    for (const Case& c : cases) {
        screenWithPicture(c.screen);
        startFrozen(startUsbTransfer);
        for (int i = 0; i < 9; ++i)
            tick(kTimerTransfer);
        SIZE digits = textSize(picture, animationState().animText, mainFonts().regular);
        EXPECT_FALSE(blank(500, 101 - digits.cy, 515, 101)) << "right-aligned";
        EXPECT_TRUE(blank(135, 101 - digits.cy, 515 - digits.cx, 101));

        // Padded on the left to the field's width, then one character less per tick.
        onGui(w, [&] { drainUsbTransfer(c.drain); });
        std::string padded = animationState().animText;
        EXPECT_EQ(padded.find_first_not_of(' '), padded.size() - 10);
        EXPECT_GT(textSize(picture, " " + padded, mainFonts().regular).cx, 380);
        tick(kTimerTransfer);
        EXPECT_EQ(animationState().animText, padded.substr(1));
        SIZE rest = textSize(picture, animationState().animText, mainFonts().regular);
        EXPECT_TRUE(blank(135 + rest.cx, 101 - rest.cy, 515, 101)) << "moved to the left";
        EXPECT_FALSE(blank(135 + rest.cx - 10, 101 - rest.cy, 135 + rest.cx, 101));
        int ticks = 1;
        while (animationState().activeTimer && ticks < 1000) {
            tick(kTimerTransfer);
            ++ticks;
        }
        EXPECT_EQ(ticks, static_cast<int>(padded.size()));
        EXPECT_EQ(currentScreen(), c.after) << c.screen;
    }
}

TEST_F(Animations, TickOnAWrongScreenStopsTheTimer) {
    struct Case {
        void (*start)();
        UINT_PTR timer;
        int screen;   // where it starts
        int leaveFor; // where the next tick finds the window
    };
    const Case cases[] = {
        {startGears, kTimerGears, 8, 2},
        {startUsbTransfer, kTimerTransfer, 5, 6},
        {startInstalling, kTimerInstalling, 8, 3},
        {startWifiSearch, kTimerSearch, 3, 5},
    };
    for (const Case& c : cases) {
        screenWithPicture(c.screen);
        startFrozen(c.start);
        EXPECT_EQ(animationState().activeTimer, c.timer);
        onGui(w, [&] { beginScreen(c.leaveFor); });
        tick(c.timer);
        EXPECT_EQ(animationState().activeTimer, 0u) << c.timer;
        // The drained USB transfer on the copy screen stays there.
        EXPECT_EQ(currentScreen(), c.leaveFor);
    }
    // A start on a wrong screen stops at its first tick.
    screenWithPicture(3);
    onGui(w, [] { startInstalling(); });
    EXPECT_EQ(animationState().activeTimer, 0u);
}

TEST_F(Animations, TheSystemClockDrivesTheTicks) {
    screenWithPicture(3);
    onGui(w, [] { startGears(); });
    int first = animationState().animFrame;
    DWORD start = GetTickCount();
    while (animationState().animFrame == first && GetTickCount() - start < 3000)
        Sleep(20);
    EXPECT_NE(animationState().animFrame, first);
    // Starting another one replaces it.
    onGui(w, [] { startInstalling(); });
    EXPECT_EQ(animationState().activeTimer, 0u) << "installing does not run on screen 3";
}

} // namespace
} // namespace tansy::apptest
