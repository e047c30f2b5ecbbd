#include "device/command_runner.h"

#include "common/text.h"
#include "device/command_runner_platform.h"
#include "device/local_files.h"
#include "platform/files.h"

#include <map>
#include <mutex>
#include <thread>

namespace tansy {
namespace {

// Workers are never stopped when their screen is left, so an older worker can
// still be running commands when a new one starts. Two commands in the same
// folder would overwrite each other's "temp.bat" and "dump.txt": a command
// waits here until the folder is free. A thread that asks again for a folder
// it already holds (a message dispatched while it waits re-enters the runner)
// gets nothing, since waiting would never end.
class FolderLease {
  public:
    explicit FolderLease(const std::string& folder) : key_(ansiLower(folder)) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex());
                auto& busy = busyFolders();
                auto it = busy.find(key_);
                if (it == busy.end()) {
                    busy.emplace(key_, std::this_thread::get_id());
                    held_ = true;
                    return;
                }
                if (it->second == std::this_thread::get_id()) return;
            }
            pumpWait(10);
        }
    }
    ~FolderLease() {
        if (!held_) return;
        std::lock_guard<std::mutex> lock(mutex());
        busyFolders().erase(key_);
    }
    FolderLease(const FolderLease&) = delete;
    FolderLease& operator=(const FolderLease&) = delete;
    bool held() const { return held_; }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, std::thread::id>& busyFolders() {
        static std::map<std::string, std::thread::id> m;
        return m;
    }
    std::string key_;
    bool held_ = false;
};

RunRefusal runScript(const CommandLine& command, std::string_view folder, bool captured,
                     CommandRun& run) {
    run.folder = workingFolderFor(folder);
    if (!command.isSafe()) return RunRefusal::kUnsafeValue;
    const std::string& work = run.folder;
    // The folder goes into the "cd" line between double quotes.
    if (!isSafeQuotedValue(work)) return RunRefusal::kUnsafeFolder;
    FolderLease lease(work);
    if (!lease.held()) return RunRefusal::kFolderBusy;

    std::string script = work + "temp.bat";
    std::string dump = work + "dump.txt";
    // A run cut short earlier may have left its output behind; read after
    // this command it would pass for this command's output (an old
    // "Success" deciding an install). What cannot be removed is not run over.
    localfs::deleteFile(dump);
    // A folder of that name would swallow the output just as well.
    if (files::fileExists(dump) || localfs::folderExists(dump)) return RunRefusal::kStaleOutput;
    std::string text;
    RunRefusal refusal = RunRefusal::kNone;
    if (!runner::scriptText(command.text(), work, captured, text)) {
        refusal = RunRefusal::kNotInConsolePage;
    } else if (!files::writeWholeFile(script, text)) {
        refusal = RunRefusal::kScriptNotWritten;
    } else {
        ProcessHandle process = runner::startScript(script);
        if (process == 0) refusal = RunRefusal::kNotStarted;
        run.exitCode = runner::waitForExit(process);
    }
    localfs::deleteFile(script);
    if (captured) {
        std::string content;
        // Without a start there is no output of this command to read.
        if (refusal == RunRefusal::kNone) files::readWholeFile(dump, content);
        localfs::deleteFile(dump);
        run.output = stripTrailingLineBreaks(std::move(content));
    }
    if (refusal != RunRefusal::kNone) run.exitCode = -1;
    return refusal;
}

bool runTool(const ToolCall& call, std::string_view folder, std::string& output) {
    if (!call.isSafe()) return false;
    std::string work = workingFolderFor(folder);
    // No file of its own in the folder, but a tool beside another one
    // (two adb calls) would not fare better than two batch files.
    FolderLease lease(work);
    if (!lease.held()) return false;
    std::string content;
    const bool started = runner::runTool(call, work, content);
    output = stripTrailingLineBreaks(std::move(content));
    return started;
}

} // namespace

std::string workingFolderFor(std::string_view folder) {
    std::string work = folder.empty() ? runner::temporaryFolder() : std::string(folder);
    while (!work.empty() && work.back() == localfs::kSeparator)
        work.pop_back();
    work += localfs::kSeparator;
    return work;
}

std::string batchFileText(std::string_view command, std::string_view workingFolder, bool captured) {
    std::string text = "@echo off\r\n";
    text.append(workingFolder.substr(0, 2));
    text += "\r\ncd \"";
    text.append(workingFolder);
    text += "\"\r\n";
    text.append(command);
    if (captured) text += " > dump.txt 2>&1";
    text += "\r\n";
    return text;
}

std::string stripTrailingLineBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

void run(const CommandLine& command, std::string_view folder) {
    CommandRun ignored;
    runScript(command, folder, false, ignored);
}

std::string runCaptured(const CommandLine& command, std::string_view folder) {
    return runCommand(command, folder).output;
}

CommandRun runCommand(const CommandLine& command, std::string_view folder) {
    CommandRun run;
    run.refusal = runScript(command, folder, true, run);
    return run;
}

std::string runCaptured(const ToolCall& call, std::string_view folder) {
    std::string output;
    runTool(call, folder, output);
    return output;
}

} // namespace tansy
