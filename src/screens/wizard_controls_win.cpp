#include "screens/wizard_controls_win.h"

#include "language/language.h"
#include "app/animations_win.h"
#include "app/main_window_win.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"
#include "ui/picture_win.h"
#include "platform/wide_text_win.h"

#include <windowsx.h>

namespace tansy {
namespace {

constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr int kConnectionScreen = 3;
constexpr int kPluggedX = 475;

// Labels of the connection screen, whichever screen is shown.
std::string connectionLabel(int n) {
    return labelTextIn(screenTextIn(languagePack().languageText, kConnectionScreen), n);
}

HWND scene() {
    return GetDlgItem(mainWindow(), kScenePictureId);
}

void drawOnScene(const char* name, int x, int y, int width, int height) {
    HWND picture = scene();
    if (!picture) return;
    drawBitmapResource(picture, name, x, y, width, height);
    redrawPicture(picture);
}

} // namespace

HWND addConnectionChoice() {
    HWND list = addClassControl(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 18, 1,
                                434, 80, mainFonts().regular);
    fillConnectionChoice(GetDlgCtrlID(list));
    return list;
}

void fillConnectionChoice(int id) {
    HWND list = GetDlgItem(mainWindow(), id);
    if (!list) return;
    ComboBox_ResetContent(list);
    for (int label : {10, 11, 12}) {
        std::wstring text = toWide(" " + connectionLabel(label));
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ComboBox_SetCurSel(list, gProject.connectionKind - 1);
}

int chosenConnectionKind(int id) {
    int chosen = ComboBox_GetCurSel(GetDlgItem(mainWindow(), id));
    return chosen >= 0 && chosen <= 2 ? chosen + 1 : 0;
}

void switchToChosenKind(int id) {
    int kind = chosenConnectionKind(id);
    if (kind == 0) return;
    gProject.connectionKind = static_cast<ConnectionKind>(kind);
    // A device list counts only for the link it was found over: from USB to
    // WiFi the device is looked for over WiFi.
    if (fileListFilled(kind))
        showSelectionScreen();
    else
        showConnectionScreen();
}

HWND addReadMeLink() {
    HWND link =
        addLabel(connectionLabel(13), 460, 5, 100, 13, mainFonts().link, kLinkBlue, SS_NOTIFY);
    markClickable(GetDlgCtrlID(link));
    return link;
}

void openConnectionReadMe() {
    // Help texts 201, 211 and 221 of the language file: computer, WiFi, USB.
    static const int kHelpScreens[] = {201, 211, 221};
    int kind = gProject.connectionKind;
    if (kind >= 1 && kind <= 3) openReadMeWindow(kHelpScreens[kind - 1]);
}

void drawComputer() {
    drawOnScene("PC", 0, 0, 150, 150);
}
void drawPhone() {
    drawOnScene("PHONE", 515, 0, 75, 150);
}
void drawUnknownPhone() {
    drawOnScene("WHAT", 515, 0, 75, 150);
}

void drawPluggedCable() {
    HWND picture = scene();
    if (!picture) return;
    drawLine(picture, 145, 124, 476, 124, RGB(106, 127, 86));
    drawLine(picture, 145, 125, 476, 125, RGB(0, 13, 0));
    drawOnScene("USB_C1", kPluggedX, 101, 49, 49);
    // The plug rests here now: a later failure draws it at rest in this place
    // instead of a second plug where the search animation left it.
    animationState().animPos = kPluggedX;
}

//--- animations --------------------------------------------------------------
// The main window's one animation timer draws them (app/animations_win.*).

void startBusyAnimation() {
    startGears();
}

void startSearchAnimation(int connectionKind) {
    if (connectionKind == kConnectionUsb)
        startUsbCable();
    else
        startWifiSearch();
}

bool cableStillMoving() {
    const AnimationState& a = animationState();
    return a.running == Animation::UsbCable && a.activeTimer != 0 && a.animPhase == 1;
}

void startTransferAnimation(int connectionKind) {
    if (connectionKind == kConnectionUsb)
        startUsbTransfer();
    else
        startWifiTransfer();
}

void endTransferAnimation(int connectionKind) {
    if (connectionKind == kConnectionUsb && animationState().running == Animation::UsbTransfer) {
        // The digits run out to the left, then the timer stops.
        drainUsbTransfer(AfterDrain::Stop);
        return;
    }
    stopAnimationTimer();
    if (connectionKind == kConnectionWifi) {
        drawComputer();
        drawPhone();
    }
}

void endTransferThenShowSelection(int connectionKind) {
    if (connectionKind == kConnectionUsb && animationState().running == Animation::UsbTransfer) {
        // The drained stream shows the selection screen when it is empty.
        drainUsbTransfer(AfterDrain::ShowSelection);
        return;
    }
    endTransferAnimation(connectionKind);
    if (currentScreen() == kConnectionScreen) showSelectionScreen();
}

void stopAnimation() {
    stopAnimationTimer();
}

void cleanUpFailedSearch(int connectionKind) {
    if (connectionKind == kConnectionWifi)
        clearWifiArea();
    else if (connectionKind == kConnectionUsb)
        drawPlugAtRest();
}

} // namespace tansy
