/*
 * Runs the splash screen's start-up worker and the real environment checks it can be given.
 * startupChecks initialises COM on its thread, calls the installed check (which may move the
 * reference time t0), loads the permission names, and keeps the splash up until two seconds have
 * passed since t0. It then posts MsgChecksDone, or MsgCloseWindow when the checks fail, and half a
 * second later MsgReleaseWorker. The two hooks live in file-scope function objects that the
 * setters replace.
 */
#include "app/startup_checks_win.h"

#include "analysis/permissions.h"
#include "app/main_window_win.h"
#include "common/messages.h"
#include "device/command_runner.h"
#include "net/java_probe.h"
#include "net/progress_ring_win.h"
#include "net/startup_checks_win.h"

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace tansy {
namespace {

constexpr long long kSplashMinimumMs = 2000;
constexpr unsigned kWorkerEndPauseMs = 500;

EnvironmentChecks gEnvironmentChecks;
PermissionLoader gPermissionLoader = loadPermissionNames;

long long nowMs() {
    return static_cast<long long>(GetTickCount64());
}

// The worker's last acts: the result, the pause every worker makes, the release.
void finish(unsigned message) {
    postToMain(message);
    pumpWait(kWorkerEndPauseMs);
    postToMain(MsgReleaseWorker);
}

} // namespace

void setEnvironmentChecks(EnvironmentChecks checks) {
    gEnvironmentChecks = std::move(checks);
}

void setPermissionLoader(PermissionLoader loader) {
    // An empty loader restores the default, since startupChecks calls the loader without checking
    // it.
    gPermissionLoader = loader ? std::move(loader) : PermissionLoader(loadPermissionNames);
}

bool runStartupEnvironmentChecks(long long& t0) {
    constexpr int kSplashPictureId = 1001;
    HWND window = mainWindow();
    setProgressPicture(GetDlgItem(window, kSplashPictureId), mainFonts().regular);
    CheckContext context = programCheckContext();
    bool passed =
        runEnvironmentChecks(windowsCheckServices(window), context, t0) == ChecksOutcome::Passed;
    JavaFound& java = javaFound();
    java.probed = true;
    java.found = context.javaFound;
    java.version = context.javaVersion;
    setProgressPicture(nullptr, nullptr); // the splash screen goes next
    return passed;
}

unsigned __stdcall startupChecks(void*) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    long long t0 = nowMs();

    if (gEnvironmentChecks && !gEnvironmentChecks(t0)) {
        finish(MsgCloseWindow);
        // CoInitializeEx also succeeds with S_FALSE, and that call too must be balanced.
        if (SUCCEEDED(com)) CoUninitialize();
        return 0;
    }

    gPermissionLoader();

    // Checks that take no measurable time (elapsed 0) still keep the splash
    // up; only a clock that went backwards skips the pause.
    long long elapsed = nowMs() - t0;
    // For example, checks taking 300 ms wait another 1700 ms.
    if (elapsed >= 0 && elapsed < kSplashMinimumMs) {
        pumpWait(static_cast<unsigned>(kSplashMinimumMs - elapsed));
    }
    finish(MsgChecksDone);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

} // namespace tansy
