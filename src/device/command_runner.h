// Every console tool (adb, java, apkweld) runs through
// here: a throw-away "temp.bat" in a working folder, started hidden, waited
// for while the calling thread's window messages keep flowing, its output
// captured through "dump.txt".
#pragma once

#include "device/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tansy {

// A process or thread handle on Windows, a process id in the native build.
using ProcessHandle = intptr_t;

constexpr int kShowHidden = 0; // SW_HIDE
constexpr int kShowNormal = 1; // SW_SHOWNORMAL

// Runs the command in the folder and returns when it has ended. An empty
// folder means the temporary folder (TEMP). A command holding an unsafe value,
// or a command or folder with a letter that the console's code page lacks (the
// batch file is written in that page, which cmd reads it in), runs nothing.
void run(const CommandLine& command, std::string_view folder);
// As run, and returns everything the command printed (standard output and
// error), every trailing CR and LF removed; empty when nothing ran. An output
// file left by an earlier run is removed first and never read.
std::string runCaptured(const CommandLine& command, std::string_view folder);
// As runCaptured, for a tool started directly in the folder (no "temp.bat",
// no command interpreter, no "dump.txt": its output comes through a pipe);
// empty when the call is unusable or the tool was not found or could not
// start.
std::string runCaptured(const ToolCall& call, std::string_view folder);

// Why a command was not run. The runner refuses rather than run a command
// that could do something else than the caller built.
enum class RunRefusal {
    kNone,             // it ran
    kUnsafeValue,      // a value of the command could change it (see command_line.h)
    kUnsafeFolder,     // the folder holds a double quote, a "%" or a line break
    kNotInConsolePage, // the command or the folder holds a letter the console's page lacks
    kFolderBusy,       // this thread already runs a command in the folder
    kStaleOutput,      // an earlier run's "dump.txt" cannot be removed
    kScriptNotWritten, // "temp.bat" cannot be written in the folder
    kNotStarted,       // the command interpreter could not be started
};

// A captured run as a caller that must tell failure from silence sees it.
struct CommandRun {
    RunRefusal refusal = RunRefusal::kNone;
    std::string folder; // the working folder, with its trailing separator
    int exitCode = -1;  // the command's exit status, once it ran
    std::string output; // as runCaptured returns it
    bool ran() const { return refusal == RunRefusal::kNone; }
};
// As runCaptured, and says whether the command ran, why not, and how it ended.
CommandRun runCommand(const CommandLine& command, std::string_view folder);

// Opens the file through the shell with the parameters and show mode, without
// the shell's own error dialogs; 0 when the start failed.
ProcessHandle startProcess(const std::string& file, const std::string& parameters, int showMode);
// Waits for the process to end, dispatching the calling thread's messages,
// then releases the handle.
void waitForProcess(ProcessHandle handle);
// Closes a non-zero handle and sets the variable to 0. A thread whose handle
// is released goes on to its end.
void releaseHandle(ProcessHandle& handle);
// Returns after at least that many milliseconds, dispatching the calling
// thread's window messages meanwhile (a worker thread just sleeps).
void pumpWait(unsigned milliseconds);

//--- building blocks, exposed for the tests

// The folder with exactly one trailing separator; TEMP for an empty folder.
std::string workingFolderFor(std::string_view folder);
// The four lines of "temp.bat", each ended by CR LF.
std::string batchFileText(std::string_view command, std::string_view workingFolder, bool captured);
std::string stripTrailingLineBreaks(std::string text);

} // namespace tansy
