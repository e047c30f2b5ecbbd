#include "project/build_run.h"

#include "common/messages.h"
#include "project/build_script.h"
#include "project/names.h"
#include "project/project_file.h"
#include "common/text.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace tansy {

std::string buildErrorText;
std::string buildDebugFolder;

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

void moveLocalResources(Project& project, const BuildRunSeams& seams) {
    if (!project.projectFiles) return;
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    for (std::string& element : *project.projectFiles) {
        if (element.empty()) continue;
        const std::string p = element.substr(1);
        if (!isMovable(p)) continue;
        const std::string q = replaceAll(p, "nuv-basic", appFolder);
        const std::string to = seams.homeDirectory + backslashes(q);
        files::createFolders(to.substr(0, to.rfind('\\') + 1));
        // A failed move is not reported: the build then fails on the missing
        // file with the tool's message, which names it.
        seams.moveFile(seams.homeDirectory + backslashes(p), to);
        element = element.substr(0, 1) + q;
    }
}

std::string appFolderProblem(std::string_view appFolder) {
    if (isPlainFolderName(appFolder)) return {};
    return "The app folder must be one plain folder name (no \\ / : * ? \" < > |, not . or .., "
           "not a device name such as CON); change it in the advanced settings: \"" +
           std::string(appFolder) + "\"";
}

std::string scriptPathProblem(const std::string& scriptPath) {
    if (isSafeQuotedValue(scriptPath)) return {};
    return "The path of the build script holds a character that cannot be passed to apkweld "
           "(%, a double quote or a line break): " +
           scriptPath;
}

CommandLine apkweldCommand(const std::string& scriptPath) {
    return CommandLine("apkweld ").quoted(scriptPath);
}

std::string verboseBuildParameters(const std::string& scriptPath) {
    return "/K apkweld -v \"" + scriptPath + "\"";
}

VerboseBuild verboseBuild(std::string_view comspec, const std::string& scriptPath) {
    VerboseBuild v;
    v.error = scriptPathProblem(scriptPath);
    if (!v.error.empty()) return v;
    v.interpreter = comspec.empty() ? std::string("cmd.exe") : std::string(comspec);
    v.parameters = verboseBuildParameters(scriptPath);
    return v;
}

std::string buildDebugPattern(const std::string& tempFolder, const std::string& stamp) {
    return tempFolder + "\\" + stamp.substr(0, 12) + "??.*";
}

std::string buildErrorMessage(const std::string& output) {
    if (containsText(output, kBuildSuccessText)) return {};
    const size_t a = output.find('\n');
    const size_t b = a == std::string::npos ? std::string::npos : output.find('\n', a + 1);
    // Without a second line break the whole output is the message.
    std::string error = b == std::string::npos ? output : output.substr(b + 1);
    if (isBlank(error)) {
        // Nothing after the second line break: the failure must still show.
        error = isBlank(output)
                    ? "apkweld printed nothing: it could not be started, or it stopped at once. "
                      "Check that tools\\apkweld.exe exists and runs."
                    : "apkweld ended without producing the APK:\r" + output;
    }
    return error;
}

std::string buildErrorFromOutput(const std::string& output) {
    std::string ansi = oemToAnsi(buildErrorMessage(output));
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
std::string consoleProblem(const std::string& scriptPath, const std::string& tempFolder) {
    std::string ignored;
    if (!ansiToOem(scriptPath, ignored))
        return "The path of the build script holds a letter that the command interpreter cannot "
               "read (it is not in the console's code page): " +
               scriptPath;
    if (!ansiToOem(tempFolder, ignored))
        return "The temporary folder (TEMP) holds a letter that the command interpreter cannot "
               "read (it is not in the console's code page): " +
               tempFolder;
    return {};
}

// Runs apkweld on the script and judges its output.
void runTool(const Project& project, const std::string& script, const BuildRunSeams& seams) {
    const std::string stamp = seams.timeStamp();
    const std::string pattern = buildDebugPattern(seams.tempFolder, stamp);
    std::string problem = scriptPathProblem(script);
    if (problem.empty()) problem = consoleProblem(script, seams.tempFolder);
    if (!problem.empty()) {
        buildErrorText = cutToErrorLimit(problem);
        return;
    }
    seams.setKeystorePassword(keystorePasswordForBuild(project));
    const std::string output = seams.runCaptured(apkweldCommand(script));
    seams.setKeystorePassword("");
    buildErrorText = buildErrorFromOutput(output);
    if (!buildErrorText.empty()) {
        const std::string name = seams.findFirst(pattern);
        if (!name.empty()) buildDebugFolder = seams.tempFolder + "\\" + name;
    }
}

} // namespace

void runBuildSteps(Project& project, const BuildRunSeams& seams) {
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    const std::string base = projectBaseName(project);
    const std::string script = seams.homeDirectory + base + ".xml";

    // The app folder names a folder below the home directory, into which
    // files are moved, and a folder inside the package: a value such as
    // "..\..\X" would move the user's files out of the home directory.
    const std::string folderProblem = appFolderProblem(appFolder);

    // Offer to move the local resources into the app's own folder.
    if (folderProblem.empty() && hasMovableResources(project)) {
        const std::string question = replaceAll(seams.moveQuestion, "XXX", appFolder + "\\data");
        if (seams.askMoveResources(question)) moveLocalResources(project, seams);
    }
    seams.post(MsgBusyStarted);

    buildErrorText.clear();
    buildDebugFolder.clear();
    if (!folderProblem.empty()) {
        buildErrorText = cutToErrorLimit(folderProblem);
    } else {
        // The project file and, beside it, the script. The selection lists
        // are refreshed first: after a move they must hold the new paths,
        // since the copy-to-storage dialog rebuilds projectFiles from them.
        const std::string projectPath = seams.homeDirectory + base + ".nuv";
        if (seams.saveProjectFile)
            seams.saveProjectFile(project, projectPath);
        else
            saveProject(project, projectPath);
        if (seams.selection) refreshSelectionLists(project, *seams.selection);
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
        runTool(project, script, seams);
    }

    seams.post(MsgBuildDone);
    seams.pause(500);
    seams.post(MsgReleaseWorker);
}

} // namespace tansy
