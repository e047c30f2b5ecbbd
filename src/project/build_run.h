// The build run: from the current project to an APK, through the build
// script and the apkweld tool, and the judgement of what the tool printed.
//
// The sequence is portable; what touches Windows (the question box, the
// splash resource, the tool run, the folder search, the worker thread) comes
// in through BuildRunSeams, which build_run_win.cpp fills for buildThread.
#pragma once

#include "device/command_line.h"
#include "project/project.h"
#include "project/selection_lists.h"

#include <functional>
#include <string>
#include <string_view>

namespace tansy {

// After a failed build the tool's error message (at most 259 characters),
// empty after a success. The result screen reads it after MsgBuildDone.
extern std::string buildErrorText;
// After a failed build the tool's working folder in TEMP, when found.
extern std::string buildDebugFolder;
// Whether the build got as far as starting apkweld on a script it had just
// written; false when it stopped before (the app folder or the script's
// path refused), so that no rebuild or tool folder belongs to it.
extern bool buildToolStarted;

inline constexpr std::string_view kBuildSuccessText = " correctly produced";
inline constexpr size_t kBuildErrorTextLimit = 259;

struct BuildRunSeams {
    std::string homeDirectory; // ends with a backslash
    std::string programFolder; // ends with a backslash
    std::string tempFolder;    // value of TEMP, no trailing backslash
    // The move question of the current language, "XXX" standing for the
    // app's data folder. Taken on the user-interface thread when the build
    // starts: a language switch replaces the language text meanwhile.
    std::string moveQuestion;
    // The resource screen's lists, refreshed from projectFiles before the
    // script is written (a loaded project has none); null for none.
    SelectionLists* selection = nullptr;
    std::string toolsFolder;   // of the base APK; empty: programFolder + "tools\"
    // Asks whether to move the local resources; the text has "XXX" replaced.
    std::function<bool(const std::string& question)> askMoveResources;
    std::function<bool(const std::string& from, const std::string& to)> moveFile;
    // Writes the project file; empty: saveProject. The command-line build
    // puts its own here, which leaves an unchanged project's file alone.
    std::function<bool(const Project& project, const std::string& path)> saveProjectFile;
    std::function<std::string()> defaultSplashBytes; // the POWERED picture
    // The local date and time as yyyymmddhhmmss.
    std::function<std::string()> timeStamp;
    // Sets (or, with an empty value, clears) the keystore password variable
    // of the tool's environment.
    std::function<void(const std::string& value)> setKeystorePassword;
    std::function<std::string(const CommandLine& command)> runCaptured;
    // The name of the first file or folder matching a TEMP pattern, or empty.
    std::function<std::string(const std::string& pattern)> findFirst;
    std::function<void(unsigned message)> post;
    std::function<void(unsigned milliseconds)> pause;
};

// True when some project file (flag included) lies outside "/source/" but
// under "nuv-basic": the build then offers to move it to the app's folder.
bool hasMovableResources(const Project& project);
// Moves those files below the home directory from "nuv-basic" to the app's
// folder and rewrites their elements of projectFiles.
void moveLocalResources(Project& project, const BuildRunSeams& seams);

// Why the app folder cannot take the project's files, naming the value; empty
// when it is one plain folder name. The build then stops before any file moves.
std::string appFolderProblem(std::string_view appFolder);
// Why the script's path cannot be handed to apkweld through the command
// interpreter, which would expand a "%" in it; empty when it can.
std::string scriptPathProblem(const std::string& scriptPath);

// "apkweld" and the script's full path in double quotes.
CommandLine apkweldCommand(const std::string& scriptPath);
// The parameters of the visible command interpreter of a verbose rebuild.
std::string verboseBuildParameters(const std::string& scriptPath);

// What the verbose rebuild starts: the interpreter named by COMSPEC (cmd.exe
// when the variable is empty, as for every other command) and its
// parameters; or, when the script's path cannot be handed over, the reason,
// and nothing is started.
struct VerboseBuild {
    std::string interpreter;
    std::string parameters;
    std::string error;
};
VerboseBuild verboseBuild(std::string_view comspec, const std::string& scriptPath);
// TEMP + "\" + the first 12 characters of the stamp + "??.*".
std::string buildDebugPattern(const std::string& tempFolder, const std::string& stamp);

// The tool's message in a run's output, as the tool printed it: empty when
// the output holds the success text; otherwise what follows its second line
// break (all of it when it has no second one). An output without the success
// text is a failure even when nothing follows the second line break: the
// text then says so.
std::string buildErrorMessage(const std::string& output);
// The error text of a run's output for the result screen: buildErrorMessage
// from the OEM code page, cut to 259 characters.
std::string buildErrorFromOutput(const std::string& output);

// The whole build run on the project (the build worker's body): checks the
// app folder, offers to move the local resources into it, saves the project
// file, refreshes the selection lists, writes the script and the default
// splash picture, runs apkweld and judges its output into buildErrorText and
// buildDebugFolder, then posts MsgBuildDone and MsgReleaseWorker.
void runBuildSteps(Project& project, const BuildRunSeams& seams);

// The seams of this system with no window: TEMP, moving files, the time
// stamp, the keystore password variable, the tool run in TEMP, the folder
// search and the pause. Nothing is asked (the local resources stay where
// they are), nothing is posted and the default splash picture is empty;
// the caller fills homeDirectory, programFolder and what it needs besides.
BuildRunSeams systemBuildSeams();

} // namespace tansy
