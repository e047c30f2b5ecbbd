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

#include <functional>
#include <memory>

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

// What the worker copies, fixed when the screen starts it.
struct CopyWork {
    unsigned showing = 0;
    int kind = kConnectionUsb;
    std::string mainProgram;
    std::vector<std::string> projectFiles;
};

unsigned __stdcall copyWorker(void* param) {
    std::unique_ptr<CopyWork> work(static_cast<CopyWork*>(param));
    const unsigned showing = work->showing;
    const std::function<bool()> stillCurrent = [showing] { return screenShowing() == showing; };
    {
        std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
        // A copy whose screen was left before its turn does nothing at all.
        if (stillCurrent()) {
            copyFromDevice(work->kind, work->mainProgram, work->projectFiles, stillCurrent);
            return 0;
        }
    }
    pumpWait(500);
    postToMain(MsgReleaseWorker);
    return 0;
}

void chooseKind() {
    const int kind = chosenConnectionKind(kKindList);
    if (kind == 0) return;
    if (kind == kConnectionComputerFolder) {
        // The home directory's files may not be gathered yet: the
        // connection screen does that when they are not.
        switchToChosenKind(kKindList);
        return;
    }
    // Over another link the copy looks for the device again: its worker
    // takes only what was found over its own link.
    gProject.connectionKind = static_cast<ConnectionKind>(kind);
    showCopyScreen();
}

std::string progressText() {
    const CopyProgress progress = copyProgressNow();
    if (progress.total == 0) return {};
    return " " + std::to_string(progress.done) + " / " + std::to_string(progress.total);
}

} // namespace

std::string copyingText() {
    return labelText(2) + " " + deviceNameNow() + " " + labelText(12) + progressText();
}

std::string copyFailureText() {
    const CopyProgress progress = copyProgressNow();
    switch (progress.failure) {
    case CopyFailureKind::kFileNotCopied:
        return labelOr(13, "Error: this file could not be copied from the device:") + " " +
               progress.failedFile;
    case CopyFailureKind::kNameNotCarried:
        return labelOr(14, "Error: this name cannot be used on this computer:") + " " +
               progress.failedFile;
    default:
        return labelOr(3, "Error: the device has been unplugged!");
    }
}

void finishCopy() {
    // The scan reads and changes the project: here, on the window's thread,
    // once the files are in the home directory, and never for a copy whose
    // screen was left.
    analyseMainProgram(gProject,
                       ScanFolders{settings().homeDirectory, installLayout().toolsFolder});
    showDetailsScreen();
}

void showCopyScreen() {
    beginScreen(kScreenCopy);
    const MainFonts& fonts = mainFonts();
    addPicture(8, 0, 590, 150);
    drawComputer();
    drawPhone();
    const std::string name = deviceNameNow();
    addLabel(name.empty() ? labelOr(1, "Detecting plugged device...")
                          : labelText(2) + " " + name + " " + labelText(12),
             8, 169, 624, 26, fonts.regular);
    ShowWindow(addLabel(labelOr(3, "Error: the device has been unplugged!"), 8, 169, 624, 26,
                        fonts.regular),
               SW_HIDE);
    addButton(labelOr(4, "Previous"), 8, 360, 100, 32, fonts.regular);
    EnableWindow(addButton(labelOr(5, "Retry"), 270, 360, 100, 32, fonts.regular), FALSE);
    addConnectionChoice();
    addReadMeLink();
    resetCopyProgress();
    auto* work = new CopyWork{screenShowing(), gProject.connectionKind,
                              gProject.app.text(ProjectApp::mainProgram),
                              gProject.projectFiles.value_or(std::vector<std::string>())};
    if (!startWorker(copyWorker, work)) delete work;
}

void onCopyCommand(int id, int code) {
    const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    switch (id) {
    case kPrevious:
        if (clicked) {
            releaseHandle(workerThread());
            // The selection of the kind's list; a list found over another
            // link is gathered again first.
            if (fileListFilled(gProject.connectionKind))
                showSelectionScreen();
            else
                showConnectionScreen();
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
