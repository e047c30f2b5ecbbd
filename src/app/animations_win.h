// The main window's one animation timer and the animations it drives, drawn
// into the picture control 1001 of the current screen: gears while the
// program works, the USB cable and the WiFi symbol while a device is
// searched, the transfer streams while files move, the installing picture,
// and the projects screen's name marquee. The screens start and stop them
// when the workers' messages arrive.
#pragma once

#include <windows.h>

#include <string>

namespace tansy {

enum AnimationTimer : UINT_PTR {
    kTimerMarquee = 1424,
    kTimerGears = 1425,
    kTimerSearch = 1426,   // the USB cable or the WiFi search
    kTimerTransfer = 1427, // the USB or WiFi transfer
    kTimerInstalling = 1428,
};

enum class Animation {
    None,
    Marquee,
    Gears,
    UsbCable,
    WifiSearch,
    UsbTransfer,
    WifiTransfer,
    Installing
};

struct AnimationState {
    UINT_PTR activeTimer = 0; // 0 when none runs
    Animation running = Animation::None;
    int animFrame = 0;
    int animPos = 0;
    int animPhase = 0; // phase (cable, transfer) or direction (WiFi symbol: 1 up, -1 down)
    int animResult = 0;
    int waveStep = 0; // WiFi transfer: the wave shown, 1 to 7
    std::string animText;
    // Whether the drained USB transfer leads on to the selection screen: only
    // a finished analysis does, never a failure.
    bool selectionAfterDrain = false;
    int hoveredTile = 0;
    int marqueeTile = 0;
};

AnimationState& animationState();

// Each start stops the running timer, sets its values, starts its own and
// draws its first frame at once.
void startGears();
void startUsbCable();
void startWifiSearch();
void startUsbTransfer();
void startWifiTransfer();
void startInstalling();
// The USB transfer's second phase: no new digits, the stream drains left.
// Once it is empty the timer stops and, with AfterDrain::ShowSelection and on
// the connection screen, the selection screen is shown.
enum class AfterDrain { Stop, ShowSelection };
void drainUsbTransfer(AfterDrain after);
// The clean-up after a failed device search: the WiFi symbol's area cleared
// to white, or the USB plug drawn at rest where it stands (animPos).
void clearWifiArea();
void drawPlugAtRest();
void stopAnimationTimer();

// A WM_TIMER of the main window.
void onAnimationTick(UINT_PTR timer);
// A cursor request on the projects screen with the control under the mouse
// (the window itself when none).
void onTileHover(HWND under);

} // namespace tansy
