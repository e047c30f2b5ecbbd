// The main window's reactions to the reports of the connection, selection
// and copy workers. Each one checks the screen it is meant for: a worker
// whose screen was left still finishes and reports, and its late report must
// not touch the controls of the screen shown now.
#include "language/language.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/selection_win.h"
#include "screens/wizard_controls_win.h"
#include "screens/wizard_state.h"

namespace tansy {

// copy_win.cpp: the status line with the progress, the failure's text, and
// what follows a copy that succeeded.
std::string copyingText();
std::string copyFailureText();
void finishCopy();

namespace {

HWND control(int id) {
    return GetDlgItem(mainWindow(), id);
}

bool on(int screen) {
    return currentScreen() == screen;
}

// The connection worker reports its failures with the parameter 0: the
// picture is cleaned up as well, before the phone, so that a plug resting
// at the phone goes under it as when it was plugged in.
void showFailure(int shownLabelId, int param) {
    if (param == 0) cleanUpFailedSearch(gProject.connectionKind);
    drawUnknownPhone();
    ShowWindow(control(1002), SW_HIDE);
    ShowWindow(control(shownLabelId), SW_SHOW);
    SetFocus(control(shownLabelId));
    for (int id : {1008, 1009, 1006})
        EnableWindow(control(id), TRUE);
}

void onDeviceFound() {
    const int kind = gProject.connectionKind;
    if (on(kScreenConnection)) {
        setControlText(1002, labelText(8) + " " + deviceNameNow() + ". " + labelText(9));
        SetFocus(control(1002));
    }
    if (!on(kScreenConnection) && !on(kScreenCopy)) return;
    stopAnimation();
    drawComputer();
    if (kind == kConnectionUsb) drawPluggedCable();
    drawPhone();
    startTransferAnimation(kind);
}

void onCopyFinished(int outcome) {
    if (!on(kScreenCopy)) return;
    endTransferAnimation(gProject.connectionKind);
    if (outcome == 1) {
        finishCopy();
        return;
    }
    drawUnknownPhone();
    ShowWindow(control(1002), SW_HIDE);
    // Which file failed, and why, when the device itself still answers.
    setControlText(1003, copyFailureText());
    ShowWindow(control(1003), SW_SHOW);
    SetFocus(control(1003));
    EnableWindow(control(1005), TRUE);
}

void onAnalysisDone() {
    if (!on(kScreenConnection)) return;
    if (gProject.connectionKind == kConnectionUsb) {
        endTransferThenShowSelection(kConnectionUsb);
    } else {
        stopAnimation();
        showSelectionScreen();
    }
}

INT_PTR onDeviceFoundSync() {
    // Over USB the cable reaches the phone before the device is named.
    while (gProject.connectionKind == kConnectionUsb && cableStillMoving())
        pumpWait(100);
    return 1;
}

} // namespace

bool onWizardMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    result = TRUE;
    const int param = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (message) {
    case MsgBusyStarted:
        startBusyAnimation();
        return true;
    case MsgDeviceSearchStarted:
        if (on(kScreenConnection)) {
            SetFocus(control(1002));
            startSearchAnimation(gProject.connectionKind);
        }
        return true;
    case MsgDeviceFoundSync:
        result = onDeviceFoundSync();
        SetWindowLongPtrW(mainWindow(), DWLP_MSGRESULT, result);
        return true;
    case MsgDeviceFound:
        onDeviceFound();
        return true;
    case MsgCopyingFiles:
        if (on(kScreenCopy)) setControlText(1002, copyingText());
        return true;
    case MsgCopyFinished:
        onCopyFinished(param);
        return true;
    case MsgNoDevice:
        if (on(kScreenConnection)) {
            stopAnimation();
            showFailure(1003, param);
        }
        return true;
    case MsgNoInterpreter:
        if (on(kScreenConnection)) {
            endTransferAnimation(gProject.connectionKind);
            showFailure(1004, param);
        }
        return true;
    case MsgAnalysisDone:
        onAnalysisDone();
        return true;
    case MsgListReady:
        onSelectionListReady();
        return true;
    case MsgNoMainProgram:
        onSelectionNoMainProgram();
        return true;
    case MsgSelectionChanged:
        onSelectionChanged();
        return true;
    case WM_NOTIFY: {
        const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (!on(kScreenSelection) || header.idFrom != 1005) return false;
        int code = translateTreeNotification(header);
        onScreenCommand(kScreenSelection, 1005, code);
        result = FALSE;
        return true;
    }
    default:
        return false;
    }
}

void relabelWizardScreen(int screen) {
    switch (screen) {
    case kScreenConnection:
        fillConnectionChoice(1008);
        break;
    case kScreenSelection:
        fillConnectionChoice(1010);
        showUnselectableNote();
        postToMain(MsgSelectionChanged);
        break;
    case kScreenCopy:
        fillConnectionChoice(1006);
        // The failure names its file, the status line counts the files.
        if (IsWindowVisible(control(1003)))
            setControlText(1003, copyFailureText());
        else if (!deviceNameNow().empty())
            setControlText(1002, copyingText());
        break;
    default:
        break;
    }
}

} // namespace tansy
