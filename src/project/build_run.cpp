#include "project/build_run.h"

#include "common/messages.h"
#include "language/language.h"
#include "project/build_script.h"
#include "project/names.h"
#include "project/project_file.h"
#include "common/text.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace tansy {

std::string buildErrorText;
std::string buildDebugFolder;
bool buildToolStarted = false;

namespace {

bool containsText(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string backslashes(std::string path) {
    return replaceAll(path, "/", "\\");
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool isMovable(const std::string& path) {
    return !containsText(path, "/source/") && startsWith(path, "nuv-basic");
}

} // namespace

bool hasMovableResources(const Project& project) {
    if (!project.projectFiles) return false;
    for (const std::string& element : *project.projectFiles)
        if (!containsText(element, "/source/") && containsText(element, "nuv-basic")) return true;
    return false;
}

std::string moveLocalResources(Project& project, const BuildRunSeams& seams) {
    if (!project.projectFiles) return {};
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    std::string failed;
    for (std::string& element : *project.projectFiles) {
        if (element.empty()) continue;
        const std::string p = element.substr(1);
        if (!isMovable(p)) continue;
        const std::string q = replaceAll(p, "nuv-basic", appFolder);
        const std::string to = seams.homeDirectory + backslashes(q);
        files::createFolders(to.substr(0, to.rfind('\\') + 1));
        // A folder element is made at its new place; its files move one by one.
        if (!endsWith(p, "/")) {
            const std::string from = seams.homeDirectory + backslashes(p);
            // The user asked for the move: an older copy at the destination is
            // replaced. A file that stays where it was keeps its element, so
            // that the build never takes a stale copy for it.
            if (!seams.moveFile(from, to)) {
                if (failed.empty()) failed = from;
                continue;
            }
        }
        element = element.substr(0, 1) + q;
    }
    return failed;
}

namespace {

std::string withValue(const std::string& message, const std::string& value) {
    return replaceAll(message, "XXX", value);
}

} // namespace

BuildMessages buildMessagesIn(std::string_view resultScreenText) {
    BuildMessages m;
    std::string* const texts[] = {
        &m.appFolder,        &m.scriptPathCharacter,   &m.scriptPathLetter,
        &m.tempFolderLetter, &m.printedNothing,        &m.withoutApk,
        &m.moveFailed,       &m.interpreterNotStarted, &m.noThread};
    int label = kFirstBuildMessageLabel;
    for (std::string* text : texts) {
        std::string translated = labelTextIn(resultScreenText, label++);
        if (!translated.empty()) *text = std::move(translated);
    }
    return m;
}

std::string appFolderProblem(std::string_view appFolder, const BuildMessages& messages) {
    if (isPlainFolderName(appFolder)) return {};
    return withValue(messages.appFolder, std::string(appFolder));
}

std::string scriptPathProblem(const std::string& scriptPath, const BuildMessages& messages) {
    if (isSafeQuotedValue(scriptPath)) return {};
    return withValue(messages.scriptPathCharacter, scriptPath);
}

CommandLine apkweldCommand(const std::string& scriptPath) {
    return CommandLine("apkweld ").quoted(scriptPath);
}

std::string verboseBuildParameters(const std::string& scriptPath) {
    // "&" runs the "set" once apkweld has ended, whether it succeeded or not;
    // in quotes, nothing after the "=" can become the variable's new value.
    return "/K apkweld -v \"" + scriptPath + "\" & set \"" + kKeystorePasswordVariable + "=\"";
}

VerboseBuild verboseBuild(std::string_view comspec, const std::string& scriptPath,
                          const BuildMessages& messages) {
    VerboseBuild v;
    v.error = scriptPathProblem(scriptPath, messages);
    if (!v.error.empty()) return v;
    v.interpreter = comspec.empty() ? std::string("cmd.exe") : std::string(comspec);
    v.parameters = verboseBuildParameters(scriptPath);
    return v;
}

std::string buildDebugPattern(const std::string& tempFolder, const std::string& stamp) {
    return tempFolder + "\\" + stamp.substr(0, 12) + "??.*";
}

namespace {

// The tool's message in its output, passed through convert (the messages of
// our own are never converted); empty after a success.
template <typename Convert>
std::string judgeOutput(const std::string& output, const BuildMessages& messages, Convert convert) {
    if (containsText(output, kBuildSuccessText)) return {};
    const size_t a = output.find('\n');
    const size_t b = a == std::string::npos ? std::string::npos : output.find('\n', a + 1);
    // Without a second line break the whole output is the message.
    const std::string error = b == std::string::npos ? output : output.substr(b + 1);
    if (!isBlank(error)) return convert(error);
    // Nothing after the second line break: the failure must still show.
    if (isBlank(output)) return messages.printedNothing;
    return messages.withoutApk + "\r" + convert(output);
}

} // namespace

std::string buildErrorMessage(const std::string& output, const BuildMessages& messages) {
    return judgeOutput(output, messages, [](const std::string& text) { return text; });
}

std::string buildErrorFromOutput(const std::string& output, const BuildMessages& messages) {
    std::string ansi =
        judgeOutput(output, messages, [](const std::string& text) { return oemToAnsi(text); });
    if (ansi.size() > kBuildErrorTextLimit) ansi.resize(kBuildErrorTextLimit);
    return ansi;
}

namespace {

std::string cutToErrorLimit(std::string text) {
    if (text.size() > kBuildErrorTextLimit) text.resize(kBuildErrorTextLimit);
    return text;
}

// Why the tool cannot run on the script: the runner writes the command into
// a batch file in the console's code page and runs it in TEMP; a letter that
// page lacks would make it run nothing, and the empty output would blame the
// tool instead of the path.
std::string consoleProblem(const std::string& scriptPath, const std::string& tempFolder,
                           const BuildMessages& messages) {
    std::string ignored;
    if (!ansiToOem(scriptPath, ignored)) return withValue(messages.scriptPathLetter, scriptPath);
    if (!ansiToOem(tempFolder, ignored)) return withValue(messages.tempFolderLetter, tempFolder);
    return {};
}

// Runs apkweld on the script and judges its output.
void runTool(const Project& project, const std::string& script, const BuildRunSeams& seams) {
    const std::string stamp = seams.timeStamp();
    const std::string pattern = buildDebugPattern(seams.tempFolder, stamp);
    std::string problem = scriptPathProblem(script, seams.messages);
    if (problem.empty()) problem = consoleProblem(script, seams.tempFolder, seams.messages);
    if (!problem.empty()) {
        buildErrorText = cutToErrorLimit(problem);
        return;
    }
    seams.setKeystorePassword(keystorePasswordForBuild(project));
    buildToolStarted = true;
    const std::string output = seams.runCaptured(apkweldCommand(script));
    seams.setKeystorePassword("");
    buildErrorText = buildErrorFromOutput(output, seams.messages);
    if (!buildErrorText.empty()) {
        const std::string name = seams.findFirst(pattern);
        if (!name.empty()) buildDebugFolder = seams.tempFolder + "\\" + name;
    }
}

} // namespace

void writeScriptAndSplash(const Project& project, const BuildRunSeams& seams,
                          const std::string& script) {
    writeBuildScript(
        project, {seams.homeDirectory, seams.programFolder, seams.tempFolder, seams.toolsFolder},
        script);
    // The default splash picture the script refers to.
    if (project.app.value(ProjectApp::splashDisplay) == 0 ||
        project.app.text(ProjectApp::splashImage).empty()) {
        const std::string folder = seams.homeDirectory + "nuv-basic\\data\\";
        files::createFolders(folder);
        files::writeWholeFile(folder + "splash.jpg", seams.defaultSplashBytes());
    }
}

void runBuildSteps(Project& project, const BuildRunSeams& seams) {
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    const std::string base = projectBaseName(project);
    const std::string script = seams.homeDirectory + base + ".xml";

    // The app folder names a folder below the home directory, into which
    // files are moved, and a folder inside the package: a value such as
    // "..\..\X" would move the user's files out of the home directory.
    const std::string folderProblem = appFolderProblem(appFolder, seams.messages);

    // Offer to move the local resources into the app's own folder.
    const std::vector<std::string> before =
        project.projectFiles.value_or(std::vector<std::string>());
    std::string notMoved;
    if (folderProblem.empty() && hasMovableResources(project)) {
        const std::string question = replaceAll(seams.moveQuestion, "XXX", appFolder + "\\data");
        if (seams.askMoveResources(question)) notMoved = moveLocalResources(project, seams);
    }
    seams.post(MsgBusyStarted);

    buildErrorText.clear();
    buildDebugFolder.clear();
    buildToolStarted = false;
    if (!folderProblem.empty()) {
        buildErrorText = cutToErrorLimit(folderProblem);
    } else {
        // The project file and, beside it, the script. The selection lists
        // follow the moved files first, since the copy-to-storage dialog
        // rebuilds projectFiles from them.
        const std::string projectPath = seams.homeDirectory + base + ".nuv";
        if (seams.saveProjectFile)
            seams.saveProjectFile(project, projectPath);
        else
            saveProject(project, projectPath);
        if (seams.selection) {
            followMovedFiles(*seams.selection, movedElements(before, project));
            refreshSelectionLists(project, *seams.selection);
        }
        if (!notMoved.empty()) {
            // The user asked for the move: an app built now would mix files
            // from both folders, or leave one out.
            buildErrorText = cutToErrorLimit(withValue(seams.messages.moveFailed, notMoved));
        } else {
            writeScriptAndSplash(project, seams, script);
            runTool(project, script, seams);
        }
    }

    seams.post(MsgBuildDone);
    seams.pause(500);
    seams.post(MsgReleaseWorker);
}

} // namespace tansy
