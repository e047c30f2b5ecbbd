// The build worker and the verbose rebuild of the result screen.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tansy {

// One build as the result screen follows it. The worker fills it and sets
// finished before it posts MsgBuildDone; the user-interface thread reads it
// only once finished is set.
struct BuildJob {
    std::atomic<bool> finished{false};
    std::string errorText;   // the build's buildErrorText: empty after a success
    std::string debugFolder; // the build's buildDebugFolder
    bool toolStarted = false; // the build's buildToolStarted
    // Elements of projectFiles that the build moved into the app's folder
    // (before, after): the files are there now, whatever screen is shown.
    std::vector<std::pair<std::string, std::string>> moved;
};

// Starts the build worker on a copy of the current project, so that a screen
// shown while it runs may change the project without changing the build.
// Builds run one after the other in the order they were started: a build
// started while earlier ones still run or wait waits for their end. Called
// on the user-interface thread, which hands the worker every value it needs
// from this thread (folders, the move question and the messages of the
// current language). The worker runs on the thread of the window builds
// report to (project/build_window_win.h); null when the thread could not
// start.
std::shared_ptr<BuildJob> startBuild();

// Starts the command interpreter (COMSPEC, or cmd.exe) visibly with
// "/K apkweld -v" and the current project's script; does not wait. A script
// path the interpreter would change (a "%" in it) or a failed start is told
// in a message box, and false returned.
bool startVerboseBuild();

// The project menu's export for Google Play: saves the current project,
// writes its build script, and starts the visible console that builds the
// App Bundle beside the APK and prints its readiness report. False (after
// telling the user) when nothing could be started.
bool startBundleExport();

} // namespace tansy
