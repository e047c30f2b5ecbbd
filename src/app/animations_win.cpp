#include "app/animations_win.h"

#include "app/main_window_win.h"
#include "app/screen_routes_win.h"
#include "ui/picture_win.h"

#include <cmath>
#include <random>

namespace tansy {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCableLight = RGB(106, 127, 86);
constexpr COLORREF kCableDark = RGB(0, 13, 0);
constexpr int kCableEnd = 449;
constexpr int kPlugTop = 101;
constexpr int kStreamLeft = 135;
constexpr int kStreamWidth = 380;
constexpr RECT kWifiArea{260, 23, 343, 119};
constexpr double kPi = 3.14159265358979323846;

HWND picture() {
    return GetDlgItem(mainWindow(), 1001);
}

void draw(const std::string& bitmap, int x, int y, int width, int height) {
    drawBitmapResource(picture(), bitmap, x, y, width, height);
}

void clear(int left, int top, int right, int bottom) {
    drawBox(picture(), left, top, right, bottom,
            BoxStyle{kWhite, Fill::Solid, kWhite, HS_BDIAGONAL, 0});
}

void start(Animation animation, UINT_PTR timer, UINT period) {
    AnimationState& a = animationState();
    const bool marqueeStops = a.running == Animation::Marquee && animation != Animation::Marquee;
    stopAnimationTimer();
    // A name that another animation stops in mid-swing goes back to its
    // place, as when the mouse leaves its tile.
    if (marqueeStops && currentScreen() == kScreenProjects)
        onProjectsCommand(1001 + a.marqueeTile, 1423);
    a.running = animation;
    a.activeTimer = timer;
    SetTimer(mainWindow(), timer, period, nullptr);
    onAnimationTick(timer);
}

//--- one frame of each animation -------------------------------------------------

void gearsFrame() {
    AnimationState& a = animationState();
    a.animFrame = a.animFrame % 6 + 1;
    draw("GEAR" + std::to_string(a.animFrame), 260, 0, 100, 62);
}

void cableLines(int from, int to) {
    drawLine(picture(), from, 124, to, 124, kCableLight);
    drawLine(picture(), from, 125, to, 125, kCableDark);
}

// The plug runs right, the cable grows behind it; at the end the plug stays
// and keeps blinking.
void usbCableFrame() {
    AnimationState& a = animationState();
    std::string plug = "USB_C" + std::to_string(a.animFrame);
    if (a.animPhase == 1) {
        draw(plug, a.animPos, kPlugTop, 49, 49);
        if (a.animPos <= kCableEnd) {
            clear(a.animPos, kPlugTop, a.animPos + 10, 150);
            cableLines(a.animPos, a.animPos + 10);
            a.animPos += 10;
        } else {
            a.animPhase = 2;
        }
    } else {
        draw(plug, kCableEnd + 1, kPlugTop, 49, 49);
    }
    a.animFrame = a.animFrame == 1 ? 2 : 1;
}

// The WiFi symbol on a sine path; returns its top.
int wifiSymbolFrame() {
    AnimationState& a = animationState();
    a.animPos = (a.animPos + 1) % 20;
    int y = 55 + static_cast<int>(std::lround(30 * std::sin(2 * kPi * a.animPos / 20)));
    clear(kWifiArea.left, kWifiArea.top, kWifiArea.right, kWifiArea.bottom);
    draw("WIF" + std::to_string(a.animFrame), 262, y, 58, 32);
    a.animFrame += a.animPhase;
    if (a.animFrame >= 4) a.animPhase = -1;
    if (a.animFrame <= 0) a.animPhase = 1;
    return y;
}

void wifiSearchFrame() {
    int y = wifiSymbolFrame();
    int pos = animationState().animPos;
    if (pos > 10 && pos <= 17) draw("WAV" + std::to_string(pos - 10), 322, y, 19, 32);
}

void wifiTransferFrame() {
    int y = wifiSymbolFrame();
    AnimationState& a = animationState();
    a.waveStep = a.waveStep % 7 + 1;
    draw("WAV" + std::to_string(a.waveStep), 322, y, 19, 32);
}

int streamWidth(const std::string& text) {
    return textSize(picture(), text, mainFonts().regular).cx;
}

void printStream(int x) {
    const std::string& text = animationState().animText;
    int height = textSize(picture(), "0", mainFonts().regular).cy;
    clear(kStreamLeft, kPlugTop - height, kStreamLeft + kStreamWidth, kPlugTop);
    drawText(picture(), x, kPlugTop - height, text + (x == kStreamLeft ? " " : ""), RGB(0, 0, 0),
             kWhite, mainFonts().regular);
}

// Phase 1 feeds random digits in from the right; phase 2 lets them run out
// to the left, and on the connection screen the selection follows.
void usbTransferFrame() {
    static std::mt19937 digits{std::random_device{}()};
    AnimationState& a = animationState();
    if (a.animPhase == 1) {
        a.animText += static_cast<char>('0' + (digits() & 1));
        while (!a.animText.empty() && streamWidth(a.animText) > kStreamWidth)
            a.animText.erase(0, 1);
        printStream(kStreamLeft + kStreamWidth - streamWidth(a.animText));
        return;
    }
    if (!a.animText.empty()) a.animText.erase(0, 1);
    printStream(kStreamLeft);
    if (a.animText.empty()) {
        stopAnimationTimer();
        if (a.selectionAfterDrain && currentScreen() == kScreenConnection) showSelectionScreen();
    }
}

void installingFrame() {
    AnimationState& a = animationState();
    if (a.animFrame < 4) draw("INST" + std::to_string(a.animFrame), 250, 0, 110, 110);
    a.animFrame = (a.animFrame + 1) % 5;
}

void marqueeTick() {
    onProjectsCommand(1001 + animationState().marqueeTile, 1424);
}

struct Frame {
    Animation animation;
    int screens[2]; // where its ticks draw; -1 for none
    void (*draw)();
    bool runsOn(int screen) const { return screens[0] == screen || screens[1] == screen; }
};

const Frame kFrames[] = {
    {Animation::Marquee, {kScreenProjects, -1}, marqueeTick},
    {Animation::Gears, {kScreenConnection, kScreenResult}, gearsFrame},
    {Animation::UsbCable, {kScreenConnection, -1}, usbCableFrame},
    {Animation::WifiSearch, {kScreenConnection, -1}, wifiSearchFrame},
    {Animation::UsbTransfer, {kScreenConnection, kScreenCopy}, usbTransferFrame},
    {Animation::WifiTransfer, {kScreenConnection, kScreenCopy}, wifiTransferFrame},
    {Animation::Installing, {kScreenResult, -1}, installingFrame},
};

} // namespace

AnimationState& animationState() {
    static AnimationState state;
    return state;
}

void stopAnimationTimer() {
    AnimationState& a = animationState();
    if (a.activeTimer) KillTimer(mainWindow(), a.activeTimer);
    a.activeTimer = 0;
    a.running = Animation::None;
}

void onAnimationTick(UINT_PTR timer) {
    AnimationState& a = animationState();
    // A tick already queued when its timer was stopped or replaced.
    if (timer != a.activeTimer) return;
    for (const Frame& f : kFrames) {
        if (f.animation != a.running) continue;
        if (!f.runsOn(currentScreen())) {
            stopAnimationTimer();
            return;
        }
        f.draw();
        if (f.animation != Animation::Marquee) redrawPicture(picture());
        return;
    }
}

void startGears() {
    animationState().animFrame = 0;
    start(Animation::Gears, kTimerGears, 50);
}

void startUsbCable() {
    AnimationState& a = animationState();
    a.animPos = 150;
    a.animFrame = 1;
    a.animPhase = 1;
    cableLines(145, 150);
    start(Animation::UsbCable, kTimerSearch, 100);
}

void startWifiSearch() {
    AnimationState& a = animationState();
    a.animPos = 0;
    a.animFrame = 0;
    a.animPhase = 1;
    start(Animation::WifiSearch, kTimerSearch, 100);
}

void startUsbTransfer() {
    AnimationState& a = animationState();
    a.animPhase = 1;
    a.animText.clear();
    a.selectionAfterDrain = false;
    start(Animation::UsbTransfer, kTimerTransfer, 10);
}

void drainUsbTransfer(AfterDrain after) {
    AnimationState& a = animationState();
    if (a.running != Animation::UsbTransfer) return;
    a.selectionAfterDrain = after == AfterDrain::ShowSelection;
    while (streamWidth(" " + a.animText) <= kStreamWidth)
        a.animText.insert(0, 1, ' ');
    a.animPhase = 2;
}

void startWifiTransfer() {
    AnimationState& a = animationState();
    a.waveStep = 0;
    if (a.animPhase != 1 && a.animPhase != -1) a.animPhase = 1;
    start(Animation::WifiTransfer, kTimerTransfer, 80);
}

void clearWifiArea() {
    if (!picture()) return;
    clear(kWifiArea.left, kWifiArea.top, kWifiArea.right, kWifiArea.bottom);
    redrawPicture(picture());
}

void drawPlugAtRest() {
    if (!picture()) return;
    draw("USB_C1", animationState().animPos, kPlugTop, 49, 49);
    redrawPicture(picture());
}

void startInstalling() {
    animationState().animFrame = 0;
    start(Animation::Installing, kTimerInstalling, 250);
}

void onTileHover(HWND under) {
    AnimationState& a = animationState();
    a.hoveredTile = (under && under != mainWindow()) ? GetDlgCtrlID(under) - 1001 : -1;
    bool onProjectTile = a.hoveredTile >= 1 && a.hoveredTile <= projectTileCount();
    if (onProjectTile) {
        if (a.activeTimer == 0 && projectTileScrolls(a.hoveredTile)) {
            a.marqueeTile = a.hoveredTile;
            start(Animation::Marquee, kTimerMarquee, 150);
        }
        return;
    }
    if (a.activeTimer != 0) {
        stopAnimationTimer();
        onProjectsCommand(1001 + a.marqueeTile, 1423);
    }
}

} // namespace tansy
