// Screen 3, the connection: where the program's files come from (a folder
// on the computer, the device over WiFi or over USB), and the worker that
// gathers the file list of that kind.
#include "analysis/local_tree.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "config/settings.h"
#include "device/command_runner.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_controls_win.h"
#include "screens/wizard_state.h"

#include <memory>

namespace tansy {
namespace {

// The ids onConnectionCommand switches on.
enum ConnectionControl : int {
    kStatus = 1002,
    kNoDevice = 1003,
    kNoInterpreter = 1004,
    kPrevious = 1005,
    kRetry = 1006,
    kNext = 1007,
    kKindList = 1008,
    kReadMe = 1009,
};

// Falls back to the built-in English text when label n is empty.
std::string labelOr(int n, const char* fallback) {
    std::string text = labelText(n);
    return text.empty() ? fallback : text;
}

// What the worker is asked for, fixed when the screen starts it.
struct ConnectionWork {
    unsigned showing = 0;
    int kind = kConnectionComputerFolder;
    std::string homeDirectory;
};

unsigned __stdcall analyseConnection(void* param) {
    // The worker takes ownership of the request, so it is freed on every path. The screen number
    // it was started for is kept to stop gathering once that screen has gone.
    std::unique_ptr<ConnectionWork> work(static_cast<ConnectionWork*>(param));
    const unsigned showing = work->showing;
    {
        // Holding deviceWorkLock keeps this gathering from overlapping other device work that
        // takes the same lock.
        std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
        // The predicate turns false once the screen number changes, after Previous or Retry.
        gatherFiles(work->kind, work->homeDirectory,
                    [showing] { return screenShowing() == showing; });
    }
    pumpWait(500);
    // The main thread is asked to release the worker after the gathering has ended.
    postToMain(MsgReleaseWorker);
    return 0;
}

// Leaving empties the kind's list; the worker, if it still runs, no longer
// fills it.
void emptyTheList() {
    // Ending the showing changes the number the worker compares against, so it stops filling the
    // list before the list is cleared.
    endScreenShowing();
    clearFileList(gProject.connectionKind);
}

void leaveToProjects() {
    // The worker's handle is released before the screen is left, together with the list it was
    // filling.
    releaseHandle(workerThread());
    emptyTheList();
    showProjectsScreen();
}

} // namespace

void showConnectionScreen() {
    beginScreen(kScreenConnection);
    const MainFonts& fonts = mainFonts();
    const bool local = gProject.connectionKind == kConnectionComputerFolder;
    addPicture(8, 21, 590, 150);
    drawComputer();
    if (!local) drawPhone();
    addLabel(local ? labelOr(1, "Analyzing local file system...")
                   : labelOr(2, "Detecting plugged device..."),
             8, 182, 624, 26, fonts.regular);
    // Two hidden labels sit at the status line's position, ready to be shown in its place.
    ShowWindow(addLabel(labelText(3), 8, 182, 624, 26, fonts.regular), SW_HIDE);
    ShowWindow(addLabel(labelText(4), 8, 182, 624, 13, fonts.regular), SW_HIDE);
    addButton(labelOr(5, "Previous"), 8, 360, 100, 32, fonts.regular);
    EnableWindow(addButton(labelOr(6, "Retry"), 270, 360, 100, 32, fonts.regular), FALSE);
    EnableWindow(addButton(labelOr(7, "Next"), 532, 360, 100, 32, fonts.regular), FALSE);
    EnableWindow(addConnectionChoice(), FALSE);
    EnableWindow(addReadMeLink(), FALSE);
    // The request captures the screen number now. If startWorker fails, no thread has taken it, so
    // it is deleted here.
    auto* work = new ConnectionWork{screenShowing(), gProject.connectionKind,
                                    settings().homeDirectory};
    if (!startWorker(analyseConnection, work)) delete work;
}

void onConnectionCommand(int id, int code) {
    // A double click counts as a click for Previous and Retry.
    const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    switch (id) {
    case kPrevious:
        if (clicked) leaveToProjects();
        break;
    case kRetry:
        if (clicked) {
            // Retry stops and empties the current gathering, then rebuilds the screen, which
            // starts a new worker.
            emptyTheList();
            showConnectionScreen();
        }
        break;
    case kKindList:
        if (code == CBN_SELCHANGE) switchToChosenKind(kKindList);
        break;
    case kReadMe:
        if (code == STN_CLICKED) openConnectionReadMe();
        break;
    default:
        break;
    }
}

} // namespace tansy
