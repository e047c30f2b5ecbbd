/*
 * Connects the portable build run to Windows. It fills the seams with Win32 calls (environment,
 * resources, local time, file search, moves) and starts builds on a worker thread of the
 * registered build window. startBuild copies the current project, and seams taken on the
 * user-interface thread, into a BuildWork. It takes a turn and hands that work to buildThread.
 * buildThread waits for its turn, runs runBuildSteps, and copies the result globals into the
 * shared BuildJob before MsgBuildDone is reported. startVerboseBuild and startBundleExport start a
 * visible console instead, and set the keystore password variable only around that start.
 */
#include "project/build_run_win.h"

#include "config/install_layout.h"
#include "language/language.h"
#include "language/screen_ids.h"
#include "common/messages.h"
#include "config/settings.h"
#include "project/build_run.h"
#include "project/build_script.h"
#include "project/bundle_export.h"
#include "project/project_file.h"
#include "project/build_window_win.h"
#include "common/text.h"
#include "project/build_turns.h"
#include "project/names.h"
#include "project/selection_lists.h"
#include "device/command_runner.h"
#include "device/visible_start.h"
#include "platform/shell_seam_win.h"
#include "ui/message_box_win.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace tansy {
namespace {

// The window that builds report to, set by setBuildWindow. It is atomic because the worker reads
// it through reportToWindow while the user-interface thread may replace or clear it.
std::atomic<BuildWindow*> gWindow{nullptr};

// Null when no build window is registered.
HWND ownerWindow() {
    BuildWindow* window = gWindow;
    return window ? window->owner() : nullptr;
}

void reportToWindow(unsigned message) {
    if (BuildWindow* window = gWindow) window->report(message);
}

// GetEnvironmentVariableA returns the length without the terminator on success, the needed size
// when the buffer is too small, and 0 when the variable is missing. So only 0 < n < 32768 yields a
// value, and a missing, empty or oversized variable all give an empty string.
std::string environmentValue(const char* name) {
    char buffer[32768];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The bytes of a named RCDATA resource of this executable, or empty when it cannot be found,
// loaded or locked. The resource memory belongs to the module, so the bytes are copied into the
// returned string.
std::string resourceBytes(const char* name) {
    HRSRC found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

// Year, month, day, hour, minute and second, zero-padded to 4, 2, 2, 2, 2 and 2 digits: fourteen
// in all, of which buildDebugPattern keeps the first 12.
std::string localTimeStamp() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

// Returns only the first match's name, without its folder; the handle is closed at once because no
// further match is read.
std::string firstMatch(const std::string& pattern) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return {};
    FindClose(h);
    return found.cFileName;
}

// The keystore password reaches the tool through its environment only.
void setPasswordVariable(const std::string& value) {
    // A null value deletes the variable from this process's environment, so an empty password
    // leaves no variable behind rather than an empty one.
    SetEnvironmentVariableA(kKeystorePasswordVariable, value.empty() ? nullptr : value.c_str());
}

// Called on the user-interface thread: everything read here belongs to it.
BuildRunSeams windowsSeams() {
    // Starts from the windowless seams and replaces only what needs the window or the language:
    // asking, the splash picture and posting.
    BuildRunSeams s = systemBuildSeams();
    s.homeDirectory = settings().homeDirectory;
    s.programFolder = installLayout().installFolder;
    const std::string resultText = screenTextIn(languagePack().languageText, kScreenResult);
    s.moveQuestion = labelTextIn(resultText, 10);
    s.messages = buildMessagesIn(resultText);
    // The lists belong to the user-interface thread: the result screen
    // refreshes them when the build has ended.
    s.selection = nullptr;
    // Only an answer of 1 counts as consent to move; any other answer keeps the local resources
    // where they are.
    s.askMoveResources = [](const std::string& question) {
        const int answer =
            showMessageBox(ownerWindow(), question, "Tansy APK", MB_YESNO | MB_ICONQUESTION);
        return answer == 1;
    };
    s.defaultSplashBytes = [] { return resourceBytes("POWERED"); };
    s.post = reportToWindow;
    return s;
}

// What the worker is handed: it owns all of it but the job, which it shares
// with the result screen.
struct BuildWork {
    BuildRunSeams seams;
    Project project;
    std::shared_ptr<BuildJob> job;
    // The place taken from buildTurns in startBuild; the worker waits for it and ends it.
    uint64_t turn = 0;
};

// Ends the build's turn however the worker leaves.
struct TurnEnd {
    uint64_t turn;
    // Runs when buildThread returns, so the next build waiting on buildTurns gets its turn.
    ~TurnEnd() { buildTurns().end(turn); }
};

// The worker's body. A build still running or waiting from a screen that
// was left goes first: two builds would write the same globals and files.
unsigned __stdcall buildThread(void* handed) {
    // Takes back the BuildWork that startBuild released; it is freed when the worker returns.
    std::unique_ptr<BuildWork> work(static_cast<BuildWork*>(handed));
    buildTurns().wait(work->turn);
    // Made only after the wait, so the turn is ended only once it has become this build's.
    TurnEnd turnEnd{work->turn};
    Project& project = work->project;
    BuildJob& job = *work->job;
    // The element list before any move; compared with the list after the run, it gives the
    // elements the build moved.
    const std::vector<std::string> before =
        project.projectFiles.value_or(std::vector<std::string>());
    // Replaces the post seam. The lambda captures locals by reference, which stay alive because
    // every post happens inside runBuildSteps.
    work->seams.post = [&](unsigned message) {
        if (message == MsgBuildDone) {
            job.errorText = buildErrorText;
            job.debugFolder = buildDebugFolder;
            job.toolStarted = buildToolStarted;
            job.moved = movedElements(before, project);
            // Set last, after every field. A reader that sees finished as true through the atomic
            // also sees the fields written before it.
            job.finished = true;
        }
        reportToWindow(message);
    };
    runBuildSteps(project, work->seams);
    return 0;
}

// Moves a file over an older copy of the same name.
bool moveReplacing(const std::string& from, const std::string& to) {
    // MOVEFILE_COPY_ALLOWED lets the move cross volumes by copying and then deleting;
    // MOVEFILE_REPLACE_EXISTING overwrites an older copy at the destination.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    // Moved already (by an earlier build whose project was not saved).
    return GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// With null, startBuild returns null and reports go nowhere.
void setBuildWindow(BuildWindow* window) {
    gWindow = window;
}

BuildRunSeams systemBuildSeams() {
    BuildRunSeams s;
    // TEMP alone, as the Windows environment gives it; empty when it is unset or too long.
    s.tempFolder = environmentValue("TEMP");
    s.askMoveResources = [](const std::string&) { return false; };
    s.moveFile = moveReplacing;
    s.defaultSplashBytes = [] { return std::string(); };
    s.timeStamp = localTimeStamp;
    s.setKeystorePassword = setPasswordVariable;
    s.runCaptured = [](const CommandLine& command) { return runCaptured(command, ""); };
    s.findFirst = firstMatch;
    s.post = [](unsigned) {};
    s.pause = [](unsigned ms) { pumpWait(ms); };
    return s;
}

std::shared_ptr<BuildJob> startBuild() {
    auto work = std::make_unique<BuildWork>();
    work->seams = windowsSeams();
    work->project = gProject;
    work->job = std::make_shared<BuildJob>();
    // Taken before the thread starts, so builds keep the order in which they were started.
    work->turn = buildTurns().take();
    std::shared_ptr<BuildJob> job = work->job;
    BuildWindow* window = gWindow;
    // On a failed start the turn is ended here, or every later build would wait for it forever;
    // the unique_ptr then frees the work.
    if (!window || !window->startWorker(buildThread, work.get())) {
        buildTurns().end(work->turn);
        return nullptr;
    }
    work.release(); // the worker's now
    return job;
}

bool startVerboseBuild() {
    // The same path the build writes its script to: home directory, project base name, ".xml". No
    // script is written here, so the console runs whatever is at that path.
    const std::string script = settings().homeDirectory + projectBaseName(gProject) + ".xml";
    const BuildMessages messages =
        buildMessagesIn(screenTextIn(languagePack().languageText, kScreenResult));
    const VerboseBuild verbose = verboseBuild(environmentValue("COMSPEC"), script, messages);
    std::string error = verbose.error;
    if (error.empty()) {
        // keystorePasswordForBuild is empty without a keystore, which deletes the variable instead
        // of setting it.
        setPasswordVariable(keystorePasswordForBuild(gProject));
        const bool started = startVisible(verbose.interpreter, verbose.parameters);
        // The console has its own copy of the environment by now; its own
        // command line clears the variable there once apkweld has ended.
        setPasswordVariable("");
        if (!started)
            error = replaceAll(messages.interpreterNotStarted, "XXX", verbose.interpreter);
    }
    if (error.empty()) return true;
    showMessageBox(ownerWindow(), error, "Tansy APK", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool startBundleExport() {
    const BuildRunSeams seams = windowsSeams();
    const std::string base = projectBaseName(gProject);
    const std::string script = seams.homeDirectory + base + ".xml";
    const std::string bundle = bundlePathFor(seams.homeDirectory, base);
    // The checks run in order and the first problem found wins; any problem stops before the
    // project is saved or the script is written.
    std::string error = appFolderProblem(gProject.app.text(ProjectApp::appFolder), seams.messages);
    const std::string parameters = bundleExportParameters(script, bundle);
    // When bundleExportParameters gave nothing, the script path and then the bundle path are
    // checked, so that the message names a reason.
    if (error.empty() && parameters.empty()) error = scriptPathProblem(script, seams.messages);
    if (error.empty() && parameters.empty()) error = scriptPathProblem(bundle, seams.messages);
    if (error.empty()) {
        // Saved before the script is written, in the same order as runBuildSteps.
        saveProject(gProject, seams.homeDirectory + base + ".nuv");
        writeScriptAndSplash(gProject, seams, script);
        std::string interpreter = environmentValue("COMSPEC");
        // Falls back to cmd.exe when COMSPEC is empty, as verboseBuild does.
        if (interpreter.empty()) interpreter = "cmd.exe";
        setPasswordVariable(keystorePasswordForBuild(gProject));
        const bool started = startVisible(interpreter, parameters);
        setPasswordVariable("");
        if (!started) error = replaceAll(seams.messages.interpreterNotStarted, "XXX", interpreter);
    }
    if (error.empty()) return true;
    showMessageBox(ownerWindow(), error, "Tansy APK", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace tansy
