// Screen 5, the copy: the chosen main program and resources come from the
// device into the home directory, then the app details follow.
#include "analysis/source_scan.h"
#include "config/install_layout.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "config/settings.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_controls_win.h"
#include "screens/wizard_state.h"

namespace tansy {
namespace {

enum CopyControl : int {
    kStatus = 1002,
    kUnplugged = 1003,
    kPrevious = 1004,
    kRetry = 1005,
    kKindList = 1006,
    kReadMe = 1007,
};

std::string labelOr(int n, const char* fallback) {
    std::string text = labelText(n);
    return text.empty() ? fallback : text;
}

unsigned __stdcall copyWorker(void*) {
    std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
    const ScanFolders folders{settings().homeDirectory, installLayout().toolsFolder};
    copyFromDevice(gProject.connectionKind, gProject.app.text(ProjectApp::mainProgram),
                   gProject.projectFiles.value_or(std::vector<std::string>()),
                   [folders] { analyseMainProgram(gProject, folders); });
    return 0;
}

void chooseKind() {
    const int kind = chosenConnectionKind(kKindList);
    if (kind == 0) return;
    if (kind != gProject.connectionKind) {
        // The name and the storage root were found over the other link; the
        // copy looks for the device again over the new one.
        forgetDevice();
    }
    gProject.connectionKind = static_cast<ConnectionKind>(kind);
    if (kind == kConnectionComputerFolder)
        showSelectionScreen();
    else
        showCopyScreen();
}

} // namespace

std::string copyingText() {
    return labelText(2) + " " + deviceNameNow() + " " + labelText(12);
}

void showCopyScreen() {
    beginScreen(kScreenCopy);
    const MainFonts& fonts = mainFonts();
    addPicture(8, 0, 590, 150);
    drawComputer();
    drawPhone();
    addLabel(deviceNameNow().empty() ? labelOr(1, "Detecting plugged device...") : copyingText(), 8,
             169, 624, 26, fonts.regular);
    ShowWindow(addLabel(labelOr(3, "Error: the device has been unplugged!"), 8, 169, 624, 26,
                        fonts.regular),
               SW_HIDE);
    addButton(labelOr(4, "Previous"), 8, 360, 100, 32, fonts.regular);
    EnableWindow(addButton(labelOr(5, "Retry"), 270, 360, 100, 32, fonts.regular), FALSE);
    addConnectionChoice();
    addReadMeLink();
    startWorker(copyWorker);
}

void onCopyCommand(int id, int code) {
    const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    switch (id) {
    case kPrevious:
        if (clicked) {
            releaseHandle(workerThread());
            showSelectionScreen();
        }
        break;
    case kRetry:
        if (clicked) showCopyScreen();
        break;
    case kKindList:
        if (code == CBN_SELCHANGE) chooseKind();
        break;
    case kReadMe:
        if (code == STN_CLICKED) openConnectionReadMe();
        break;
    default:
        break;
    }
}

} // namespace tansy
