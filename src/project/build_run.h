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

// The build run's own messages, each with "XXX" standing for the value it
// names. The English texts are the defaults (the command-line build keeps
// them); the wizard takes those of the user's language from the result
// screen's labels when the build starts.
struct BuildMessages {
    std::string appFolder =
        "The app folder must be one plain folder name (no \\ / : * ? \" | or angle brackets, "
        "not . or .., not a device name such as CON); change it in the advanced settings: "
        "\"XXX\"";
    std::string scriptPathCharacter =
        "The path of the build script holds a character that cannot be passed to apkweld (%, a "
        "double quote or a line break): XXX";
    std::string scriptPathLetter =
        "The path of the build script holds a letter that the command interpreter cannot read "
        "(it is not in the console's code page): XXX";
    std::string tempFolderLetter =
        "The temporary folder (TEMP) holds a letter that the command interpreter cannot read (it "
        "is not in the console's code page): XXX";
    std::string printedNothing =
        "apkweld printed nothing: it could not be started, or it stopped at once. Check that "
        "tools\\apkweld.exe exists and runs.";
    std::string withoutApk = "apkweld ended without producing the APK:";
    std::string moveFailed =
        "A resource file could not be moved into the app's folder, so the build did not start. "
        "Close the program that uses the file, then build again: XXX";
    std::string interpreterNotStarted = "The command interpreter could not be started: XXX";
    std::string noThread = "The build could not be started: no thread could be created.";
};
// The result screen's labels of those messages, in member order.
inline constexpr int kFirstBuildMessageLabel = 40;
// The messages of a language's result screen text (screen 8); a label the
// text lacks keeps its English default.
BuildMessages buildMessagesIn(std::string_view resultScreenText);

struct BuildRunSeams {
    std::string homeDirectory; // ends with a backslash
    std::string programFolder; // ends with a backslash
    std::string tempFolder;    // value of TEMP, no trailing backslash
    // The move question of the current language, "XXX" standing for the
    // app's data folder, and the build's messages. Taken on the user-interface
    // thread when the build starts: a language switch replaces the language
    // text meanwhile.
    std::string moveQuestion;
    BuildMessages messages;
    // The resource screen's lists, refreshed from projectFiles before the
    // script is written (a loaded project has none); null for none.
    SelectionLists* selection = nullptr;
    std::string toolsFolder;   // of the base APK; empty: programFolder + "tools\"
    // Asks whether to move the local resources; the text has "XXX" replaced.
    std::function<bool(const std::string& question)> askMoveResources;
    // Moves a file, replacing a file of that name at the destination; true
    // when the file is there afterwards.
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
// folder, replacing an older copy there, and rewrites the elements of
// projectFiles that moved (folder elements are made at their new place). A
// file that cannot be moved keeps its element; the result is then the full
// path of the first such file, and empty when every file moved.
std::string moveLocalResources(Project& project, const BuildRunSeams& seams);

// Why the app folder cannot take the project's files, naming the value; empty
// when it is one plain folder name. The build then stops before any file moves.
std::string appFolderProblem(std::string_view appFolder,
                             const BuildMessages& messages = BuildMessages());
// Why the script's path cannot be handed to apkweld through the command
// interpreter, which would expand a "%" in it; empty when it can.
std::string scriptPathProblem(const std::string& scriptPath,
                              const BuildMessages& messages = BuildMessages());

// "apkweld" and the script's full path in double quotes.
CommandLine apkweldCommand(const std::string& scriptPath);
// The parameters of the visible command interpreter of a verbose rebuild:
// apkweld, then the keystore password variable cleared, so that the console
// left open for the user no longer holds the password.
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
VerboseBuild verboseBuild(std::string_view comspec, const std::string& scriptPath,
                          const BuildMessages& messages = BuildMessages());
// TEMP + "\" + the first 12 characters of the stamp + "??.*".
std::string buildDebugPattern(const std::string& tempFolder, const std::string& stamp);

// The tool's message in a run's output, as the tool printed it: empty when
// the output holds the success text; otherwise what follows its second line
// break (all of it when it has no second one). An output without the success
// text is a failure even when nothing follows the second line break: the
// text then says so.
std::string buildErrorMessage(const std::string& output,
                              const BuildMessages& messages = BuildMessages());
// The error text of a run's output for the result screen: buildErrorMessage
// from the OEM code page, cut to 259 characters.
std::string buildErrorFromOutput(const std::string& output,
                                 const BuildMessages& messages = BuildMessages());

// The build script at `script` and, when the project shows the default
// splash picture, that picture where the script expects it: what a build
// writes before it runs apkweld (also before an export for Google Play).
void writeScriptAndSplash(const Project& project, const BuildRunSeams& seams,
                          const std::string& script);

// The whole build run on the project (the build worker's body): checks the
// app folder, offers to move the local resources into it, saves the project
// file, refreshes the selection lists, writes the script and the default
// splash picture, runs apkweld and judges its output into buildErrorText and
// buildDebugFolder, then posts MsgBuildDone and MsgReleaseWorker. A resource
// that could not be moved stops the build after the project file is saved
// (it names the files where they are), with a message naming the file.
void runBuildSteps(Project& project, const BuildRunSeams& seams);

// The seams of this system with no window: TEMP, moving files, the time
// stamp, the keystore password variable, the tool run in TEMP, the folder
// search and the pause. Nothing is asked (the local resources stay where
// they are), nothing is posted and the default splash picture is empty;
// the caller fills homeDirectory, programFolder and what it needs besides.
BuildRunSeams systemBuildSeams();

} // namespace tansy
