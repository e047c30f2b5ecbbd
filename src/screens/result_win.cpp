// Screen 8, the build result: the build of the current project while it
// runs, its outcome, and what to do next (install over WiFi or USB, open the
// APK's folder, convert another program, leave). After a failure the same
// buttons give the builder's message, a verbose rebuild in a console and the
// builder's working folder. The projects screen's menu also opens it to
// install an APK built before, without building.
#include "app/animations_win.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "screens/relabel.h"
#include "config/settings.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/shell_seam_win.h"
#include "project/build_run.h"
#include "project/build_run_win.h"
#include "project/build_script.h"
#include "project/names.h"
#include "project/project.h"
#include "project/selection_lists.h"
#include "screens/screens_win.h"
#include "screens/wizard_controls_win.h"
#include "screens/wizard_state.h"
#include "ui/message_box_win.h"
#include "ui/picture_win.h"

#include <memory>
#include <vector>

namespace tansy {
namespace {

enum ResultControl : int {
    kPicture = 1001,
    kStatus = 1002,
    kPrevious = 1003,
    kFirstAction = 1004,  // WiFi, or the error message after a failure
    kSecondAction = 1005, // USB, or the verbose rebuild
    kFolder = 1006,       // the APK's folder, or the builder's folder
    kConvertAnother = 1007,
    kLeave = 1008,
};

// What the screen shown now follows. A build or an installation whose screen
// was left still ends and reports; its reports must not reach the screen
// shown then.
struct ResultScreen {
    int shown = kResultBuilding;
    bool awaitingOutcome = false;  // until the screen's own MsgBuildDone
    std::shared_ptr<BuildJob> job; // null in install mode
    std::string errorText;         // the build's message after a failure
    std::string debugFolder;
    bool toolStarted = false;      // a failed build that got as far as apkweld
};
ResultScreen gScreen;
// Builds started from this screen whose end has not been seen yet; they may
// have moved files that the current project still names at their old place.
std::vector<std::shared_ptr<BuildJob>> gUnfinishedJobs;

HWND control(int id) {
    return GetDlgItem(mainWindow(), id);
}

bool onResultScreen() {
    return currentScreen() == kScreenResult;
}

std::string baseName() {
    return projectBaseName(gProject);
}

std::string apkPath() {
    return settings().homeDirectory + baseName() + ".apk";
}

std::string scriptPath() {
    return settings().homeDirectory + baseName() + ".xml";
}

// A folder for explorer: quoted, without the trailing backslash that would
// escape the closing quote (a drive's root keeps it).
std::string quotedFolder(std::string folder) {
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return "\"" + folder + "\"";
}

void drawResultPicture(const char* name) {
    HWND picture = control(kPicture);
    if (!picture) return;
    drawBitmapResource(picture, name, 250, 0, 110, 110);
    redrawPicture(picture);
}

void showControl(int id, bool shown) {
    ShowWindow(control(id), shown ? SW_SHOW : SW_HIDE);
}

void focusStatus() {
    SetFocus(control(kPicture));
    SetFocus(control(kStatus));
}

//--- the workers ----------------------------------------------------------------

struct InstallWork {
    int connectionKind;
    std::string apk;
    std::string packageName;
};

unsigned __stdcall installWorker(void* handed) {
    std::unique_ptr<InstallWork> work(static_cast<InstallWork*>(handed));
    installBuiltApk(work->connectionKind, work->apk, work->packageName);
    return 0;
}

unsigned __stdcall launchWorker(void* handed) {
    std::unique_ptr<std::string> packageName(static_cast<std::string*>(handed));
    launchBuiltApp(*packageName);
    return 0;
}

void startInstall() {
    auto work = std::make_unique<InstallWork>();
    work->connectionKind = gProject.connectionKind;
    work->apk = apkPath();
    work->packageName = gProject.app.text(ProjectApp::packageName);
    if (startWorker(installWorker, work.get())) work.release();
}

void startLaunch() {
    releaseHandle(workerThread());
    auto packageName = std::make_unique<std::string>(gProject.app.text(ProjectApp::packageName));
    if (startWorker(launchWorker, packageName.get())) packageName.release();
}

// The files a finished build moved are at their new place whatever screen is
// shown: the project and the selection lists name them there.
void takeMovedFiles() {
    for (auto it = gUnfinishedJobs.begin(); it != gUnfinishedJobs.end();) {
        const BuildJob& job = **it;
        if (!job.finished) {
            ++it;
            continue;
        }
        if (!job.moved.empty() && gProject.projectFiles) {
            for (std::string& element : *gProject.projectFiles)
                for (const auto& [before, after] : job.moved)
                    if (element == before) element = after;
            followMovedFiles(selectionLists(), job.moved);
            refreshSelectionLists(gProject, selectionLists());
            // The home folder's list names the files where they were: it is
            // made again when a screen needs it.
            localFiles().clear();
        }
        it = gUnfinishedJobs.erase(it);
    }
}

//--- the outcome ---------------------------------------------------------------

void showFailure() {
    gScreen.shown = kResultFailed;
    drawResultPicture("APKKO");
    showControl(kPrevious, true);
    setControlText(kStatus, labelText(13));
    setControlText(kFirstAction, labelText(20));
    setControlText(kSecondAction, labelText(22));
    setControlText(kFolder, labelText(21));
    for (int id : {kFirstAction, kSecondAction, kFolder})
        showControl(id, true);
    showControl(kConvertAnother, false);
}

void showSuccess() {
    gScreen.shown = kResultSucceeded;
    drawResultPicture("APKOK");
    showControl(kPrevious, false);
    setControlText(kStatus, withApkName(labelText(14), baseName()));
    for (int id = kFirstAction; id <= kConvertAnother; ++id) {
        setControlText(id, labelText(id - 1000));
        showControl(id, true);
    }
}

void onBuildDone() {
    takeMovedFiles();
    if (!onResultScreen() || !gScreen.awaitingOutcome) return;
    // An earlier build, left on another screen, ends while this one runs.
    if (gScreen.job && !gScreen.job->finished) return;
    gScreen.awaitingOutcome = false;
    stopAnimationTimer();
    if (gScreen.job) {
        gScreen.errorText = gScreen.job->errorText;
        gScreen.debugFolder = gScreen.job->debugFolder;
        gScreen.toolStarted = gScreen.job->toolStarted;
    }
    if (gScreen.errorText.empty())
        showSuccess();
    else
        showFailure();
    focusStatus();
}

void onBusyStarted() {
    // Only the screen's own build draws its gears: an installation's
    // picture is not replaced by a build that another screen left running.
    if (gScreen.shown == kResultBuilding && gScreen.job && !gScreen.job->finished) startGears();
}

void onInstallStarted() {
    gScreen.shown = kResultInstalling;
    setControlText(kStatus, labelText(16));
    for (int id = kFirstAction; id <= kConvertAnother; ++id)
        EnableWindow(control(id), FALSE);
    SetFocus(control(kStatus));
    startInstalling();
}

void onInstallFinished(bool installed) {
    gScreen.shown = kResultSucceeded;
    setControlText(kStatus, withApkName(labelText(14), baseName()));
    stopAnimationTimer();
    drawResultPicture("APKOK");
    for (int id = kFirstAction; id <= kConvertAnother; ++id)
        EnableWindow(control(id), TRUE);
    SetFocus(control(kStatus));
    HWND window = mainWindow();
    if (!installed) {
        showMessageBox(window, labelText(18) + "\r" + installStatusNow(), "Tansy APK",
                       MB_OK | MB_ICONEXCLAMATION);
    } else if (gProject.connectionKind == kConnectionWifi) {
        showMessageBox(window, installedNotice(labelText(17)), "Tansy APK",
                       MB_OK | MB_ICONINFORMATION);
    } else if (showMessageBox(window, labelText(17), "Tansy APK", MB_YESNO | MB_ICONQUESTION) ==
               1) {
        startLaunch();
    }
}

//--- the buttons --------------------------------------------------------------

void goBack() {
    // The build goes on to its end; its report will not reach the next screen.
    releaseHandle(workerThread());
    if (buildAction() == kBuildWizard)
        showDetailsScreen();
    else
        showProjectsScreen();
}

void installOver(ConnectionKind kind) {
    gProject.connectionKind = kind;
    startInstall();
}

// The builder's message as a message box shows it: one CR between lines.
std::string boxLines(const std::string& text) {
    return replaceAll(replaceAll(text, "\r\n", "\r"), "\n", "\r");
}

// A build stopped before apkweld ran has no script of its own to run again
// (an older one may lie there) and no tool folder: the user is told why.
bool toldBuildNotStarted() {
    if (gScreen.toolStarted) return false;
    showMessageBox(mainWindow(), labelText(30) + "\r" + boxLines(gScreen.errorText), "Tansy APK",
                   MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void openFolder() {
    if (gScreen.shown == kResultFailed) {
        if (toldBuildNotStarted()) return;
        if (!gScreen.debugFolder.empty())
            shellOpen("explorer.exe", quotedFolder(gScreen.debugFolder));
        else
            shellOpen("explorer.exe", "/select,\"" + scriptPath() + "\"");
        return;
    }
    const std::string apk = apkPath();
    if (files::fileExists(apk))
        shellOpen("explorer.exe", "/select,\"" + apk + "\"");
    else
        shellOpen("explorer.exe", quotedFolder(settings().homeDirectory));
}

void onFirstAction() {
    if (gScreen.shown == kResultFailed)
        showMessageBox(mainWindow(), boxLines(gScreen.errorText), "apkweld error",
                       MB_OK | MB_ICONERROR);
    else
        installOver(kConnectionWifi);
}

void onSecondAction() {
    if (gScreen.shown == kResultFailed) {
        if (!toldBuildNotStarted()) startVerboseBuild();
    } else {
        installOver(kConnectionUsb);
    }
}

} // namespace

void showBuildResult() {
    beginScreen(kScreenResult);
    const int action = buildAction();
    const bool build = action == kBuildWizard || action == kBuildFromMenu;
    if (build) gProject.connectionKind = kConnectionComputerFolder;
    gScreen = ResultScreen();
    gScreen.awaitingOutcome = true;

    const MainFonts& f = mainFonts();
    addPicture(8, 0, 590, 150);
    drawComputer();
    if (gProject.connectionKind != kConnectionComputerFolder) drawPhone();
    // No prefix: an app named "Tom & Jerry" keeps its "&".
    addLabel(withApkName(labelText(2), baseName()), 8, 169, 624, 26, f.regular, RGB(0, 0, 0),
             SS_NOPREFIX);
    addButton(labelText(3), 8, 360, 100, 32, f.regular);
    const int tops[] = {202, 240, 280, 318};
    for (int i = 0; i < 4; ++i)
        ShowWindow(addButton(labelText(4 + i), 8, tops[i], 500, 24, f.regular), SW_HIDE);
    addButton(labelText(8), 532, 360, 100, 32, f.regular);

    if (!build) {
        // No build runs: the APK of an earlier build is installed.
        postToMain(MsgBuildDone);
        startInstall();
        return;
    }
    gScreen.job = startBuild();
    if (!gScreen.job) {
        gScreen.job = std::make_shared<BuildJob>();
        gScreen.job->errorText =
            buildMessagesIn(screenTextIn(languagePack().languageText, kScreenResult)).noThread;
        gScreen.job->finished = true;
        postToMain(MsgBuildDone);
        return;
    }
    gUnfinishedJobs.push_back(gScreen.job);
}

void onResultCommand(int id, int code) {
    if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
    const bool succeeded = gScreen.shown == kResultSucceeded;
    const bool failed = gScreen.shown == kResultFailed;
    switch (id) {
    case kPrevious:
        // Shown while the build runs and after a failure only.
        if (gScreen.shown == kResultBuilding || failed) goBack();
        break;
    case kFirstAction:
        if (succeeded || failed) onFirstAction();
        break;
    case kSecondAction:
        if (succeeded || failed) onSecondAction();
        break;
    case kFolder:
        if (succeeded || failed) openFolder();
        break;
    case kConvertAnother:
        if (succeeded) showProjectsScreen();
        break;
    case kLeave:
        postToMain(MsgCloseWindow);
        break;
    default:
        break;
    }
}

bool onResultMessage(UINT message, WPARAM wParam) {
    switch (message) {
    case MsgBuildDone:
        onBuildDone();
        return true;
    case MsgBusyStarted:
        if (!onResultScreen()) return false; // the connection screen's gears
        onBusyStarted();
        return true;
    case MsgInstallStarted:
        if (onResultScreen()) onInstallStarted();
        return true;
    case MsgInstallFinished:
        if (onResultScreen()) onInstallFinished(wParam == 1);
        return true;
    default:
        return false;
    }
}

int resultShown() {
    return gScreen.shown;
}

} // namespace tansy
