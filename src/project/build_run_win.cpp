#include "project/build_run_win.h"

#include "config/install_layout.h"
#include "language/language.h"
#include "language/screen_ids.h"
#include "common/messages.h"
#include "config/settings.h"
#include "project/build_run.h"
#include "project/build_script.h"
#include "project/build_window_win.h"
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
#include <mutex>

namespace tansy {
namespace {

std::atomic<BuildWindow*> gWindow{nullptr};

HWND ownerWindow() {
    BuildWindow* window = gWindow;
    return window ? window->owner() : nullptr;
}

void reportToWindow(unsigned message) {
    if (BuildWindow* window = gWindow) window->report(message);
}

std::string environmentValue(const char* name) {
    char buffer[32768];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::string resourceBytes(const char* name) {
    HRSRC found = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

std::string localTimeStamp() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

std::string firstMatch(const std::string& pattern) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return {};
    FindClose(h);
    return found.cFileName;
}

// The keystore password reaches the tool through its environment only.
void setPasswordVariable(const std::string& value) {
    SetEnvironmentVariableA(kKeystorePasswordVariable, value.empty() ? nullptr : value.c_str());
}

// Called on the user-interface thread: everything read here belongs to it.
BuildRunSeams windowsSeams() {
    BuildRunSeams s = systemBuildSeams();
    s.homeDirectory = settings().homeDirectory;
    s.programFolder = installLayout().installFolder;
    s.moveQuestion = labelTextIn(screenTextIn(languagePack().languageText, kScreenResult), 10);
    // The lists belong to the user-interface thread: the result screen
    // refreshes them when the build has ended.
    s.selection = nullptr;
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
};

std::mutex& buildLock() {
    static std::mutex lock;
    return lock;
}

// The worker's body. A build still running from a screen that was left is
// waited for: two builds would write the same globals and files.
unsigned __stdcall buildThread(void* handed) {
    std::unique_ptr<BuildWork> work(static_cast<BuildWork*>(handed));
    std::lock_guard<std::mutex> oneAtATime(buildLock());
    Project& project = work->project;
    BuildJob& job = *work->job;
    const std::vector<std::string> before =
        project.projectFiles.value_or(std::vector<std::string>());
    work->seams.post = [&](unsigned message) {
        if (message == MsgBuildDone) {
            job.errorText = buildErrorText;
            job.debugFolder = buildDebugFolder;
            const std::vector<std::string> after =
                project.projectFiles.value_or(std::vector<std::string>());
            for (size_t i = 0; i < before.size() && i < after.size(); ++i)
                if (before[i] != after[i]) job.moved.emplace_back(before[i], after[i]);
            job.finished = true;
        }
        reportToWindow(message);
    };
    runBuildSteps(project, work->seams);
    return 0;
}

} // namespace

void setBuildWindow(BuildWindow* window) {
    gWindow = window;
}

BuildRunSeams systemBuildSeams() {
    BuildRunSeams s;
    s.tempFolder = environmentValue("TEMP");
    s.askMoveResources = [](const std::string&) { return false; };
    s.moveFile = [](const std::string& from, const std::string& to) {
        return MoveFileA(from.c_str(), to.c_str()) != 0;
    };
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
    std::shared_ptr<BuildJob> job = work->job;
    BuildWindow* window = gWindow;
    if (!window || !window->startWorker(buildThread, work.get())) return nullptr;
    work.release(); // the worker's now
    return job;
}

bool startVerboseBuild() {
    const std::string script = settings().homeDirectory + projectBaseName(gProject) + ".xml";
    const VerboseBuild verbose = verboseBuild(environmentValue("COMSPEC"), script);
    std::string error = verbose.error;
    if (error.empty()) {
        setPasswordVariable(keystorePasswordForBuild(gProject));
        const bool started = startVisible(verbose.interpreter, verbose.parameters);
        // The console has its own copy of the environment by now.
        setPasswordVariable("");
        if (!started)
            error = "The command interpreter could not be started: " + verbose.interpreter;
    }
    if (error.empty()) return true;
    showMessageBox(ownerWindow(), error, "Tansy APK", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace tansy
