#include "project/build_run.h"

#include "app/language.h"
#include "app/messages.h"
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

std::string backslashes(std::string path) { return replaceAll(path, "/", "\\"); }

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

CommandLine apkweldCommand(const std::string& scriptPath) {
    return CommandLine("apkweld ").quoted(scriptPath);
}

std::string verboseBuildParameters(const std::string& scriptPath) {
    return "/K apkweld -v \"" + scriptPath + "\"";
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

void runBuildSteps(Project& project, const BuildRunSeams& seams) {
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    const std::string base = projectBaseName(project);

    // 1. Offer to move the local resources into the app's own folder.
    if (hasMovableResources(project)) {
        // Read, not selected: the screen's texts belong to the GUI thread.
        const std::string screen = screenTextIn(languagePack().languageText, 8);
        const std::string question = replaceAll(labelTextIn(screen, 10), "XXX", appFolder + "\\data");
        if (seams.askMoveResources(question)) moveLocalResources(project, seams);
    }
    seams.post(MsgBusyStarted);

    // 3, 4. The project file and the script beside it.
    const std::string projectPath = seams.homeDirectory + base + ".nuv";
    if (seams.saveProjectFile)
        seams.saveProjectFile(project, projectPath);
    else
        saveProject(project, projectPath);
    const std::string script = seams.homeDirectory + base + ".xml";
    writeBuildScript(project,
                     {seams.homeDirectory, seams.programFolder, seams.tempFolder, seams.toolsFolder},
                     script);

    // 5. The default splash picture the script refers to.
    if (project.app.value(ProjectApp::splashDisplay) == 0 ||
        project.app.text(ProjectApp::splashImage).empty()) {
        const std::string folder = seams.homeDirectory + "nuv-basic\\data\\";
        files::createFolders(folder);
        files::writeWholeFile(folder + "splash.jpg", seams.defaultSplashBytes());
    }

    // 6 to 9. Run the tool and judge its output.
    buildErrorText.clear();
    buildDebugFolder.clear();
    const std::string stamp = seams.timeStamp();
    const std::string pattern = buildDebugPattern(seams.tempFolder, stamp);
    const CommandLine command = apkweldCommand(script);
    if (!command.isSafe()) {
        // The runner refuses such a line (a batch file would expand a "%"),
        // and its empty output would blame the tool instead of the path.
        buildErrorText = "The path of the build script holds a character that cannot be passed "
                         "to apkweld (%, a double quote or a line break): " +
                         script;
        if (buildErrorText.size() > kBuildErrorTextLimit) buildErrorText.resize(kBuildErrorTextLimit);
    } else {
        seams.setKeystorePassword(keystorePasswordForBuild(project));
        const std::string output = seams.runCaptured(command);
        seams.setKeystorePassword("");
        buildErrorText = buildErrorFromOutput(output);
        if (!buildErrorText.empty()) {
            const std::string name = seams.findFirst(pattern);
            if (!name.empty()) buildDebugFolder = seams.tempFolder + "\\" + name;
        }
    }

    // 10 to 12.
    seams.post(MsgBuildDone);
    seams.pause(500);
    seams.post(MsgReleaseWorker);
}

} // namespace tansy
