// tansyapk build and tansyapk script: the build run of the projects screen's
// Build entry, with the user's answers given on the command line.
#include "commands.h"
#include "default_splash.h"
#include "system.h"

#include "common/messages.h"
#include "project/build_run.h"
#include "project/build_script.h"
#include "project/bundle_export.h"
#include "project/names.h"
#include "project/project_file.h"
#include "common/text.h"
#include "device/command_runner.h"
#include "platform/environment.h"
#include "platform/files.h"

#include <algorithm>
#include <vector>

namespace tansyapk {
namespace {

using tansy::Project;
using tansy::ProjectApp;

// Step lines on a terminal, or everywhere with --verbose.
class Progress {
  public:
    explicit Progress(bool verbose)
        : verbose_(verbose), shown_(verbose || isTerminal(Stream::err)) {}
    void step(const std::string& text) const {
        if (shown_) writeText(Stream::err, "tansyapk: " + text + "\n");
    }
    void detail(const std::string& text) const {
        if (verbose_) writeText(Stream::err, text + (tansy::endsWith(text, "\n") ? "" : "\n"));
    }

  private:
    bool verbose_, shown_;
};

bool endsWithSeparator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

std::string onSystem(const std::string& folder, const std::string& projectPath) {
    std::string path = folder + hostText(projectPath);
    if (kSeparator == '\\') path = tansy::replaceAll(path, "/", "\\");
    return path;
}

bool isDrivePath(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The files the build reads, as the project names them: the main program
// and the listed files relative to the home directory; the icon, the splash
// picture and the keystore as given. On Linux a drive path (a project saved
// under Wine) is left to apkweld, which finds the drive through the prefix.
std::vector<std::string> missingFiles(const Project& project, const std::string& home) {
    std::vector<std::string> missing;
    auto check = [&](const std::string& text) {
        if (text.empty()) return;
        const bool absolute = isAbsolute(hostText(text)) || isDrivePath(text);
        if (absolute && kSeparator == '/' && isDrivePath(text)) return;
        const std::string path = absolute ? hostText(text) : onSystem(home, text);
        if (!isFile(path)) missing.push_back(hostText(text));
    };
    check(project.app.text(ProjectApp::mainProgram));
    if (project.projectFiles)
        for (const std::string& element : *project.projectFiles)
            if (element.size() > 1 && !tansy::endsWith(element, "/")) check(element.substr(1));
    check(project.app.text(ProjectApp::iconPath));
    if (project.app.value(ProjectApp::splashDisplay) != 0)
        check(project.app.text(ProjectApp::splashImage));
    check(project.app.text(ProjectApp::keystorePath));
    return missing;
}

int checkProject(const Project& project, const std::string& home) {
    if (project.app.text(ProjectApp::mainProgram).empty())
        return fail(kExitProjectContent, "the project has no main program");
    const std::vector<std::string> missing = missingFiles(project, home);
    if (missing.empty()) return kExitSuccess;
    std::string list;
    for (const std::string& name : missing)
        list += (list.empty() ? "" : ", ") + name;
    return fail(kExitProjectContent, std::string(missing.size() == 1 ? "a file" : "files") +
                                         " of the project no longer exist" +
                                         (missing.size() == 1 ? "s" : "") + " in " + home + ": " +
                                         list);
}

int checkTools(const std::string& tools) {
    if (!isExecutable(tools + kToolName))
        return fail(kExitTools, "the tools folder " + tools + " has no " + kToolName);
    if (!isFile(tools + "Basic.apk"))
        return fail(kExitTools, "the tools folder " + tools + " has no base APK (Basic.apk)");
    return kExitSuccess;
}

// The keystore password comes from the environment, never from the command
// line (where every user of the machine can read it). Without the variable,
// the password the project file holds is used: on Windows the one protected
// for this user.
int choosePassword(Project& project, const std::string& variable) {
    if (project.app.text(ProjectApp::keystorePath).empty()) return kExitSuccess;
    const std::string value = tansy::environmentValue(variable.c_str());
    if (!value.empty()) project.app.setText(ProjectApp::keystorePassword, value);
    if (tansy::keystorePasswordForBuild(project).empty())
        return fail(kExitPassword, "the project signs with the keystore " +
                                       hostText(project.app.text(ProjectApp::keystorePath)) +
                                       "; give its password in the environment variable " +
                                       variable);
    return kExitSuccess;
}

// The build run saves the project before it writes the script. Here the file
// is written only when the run changed the project (local resources moved
// on --move-resources), and then where it was read from, keeping its own
// keystore password field: a password given in the environment is never
// stored, and one protected on Windows survives a build on Linux.
bool saveChangedProject(const LoadedProject& loaded, const Project& project) {
    if (project.projectFiles == loaded.project.projectFiles) return true;
    std::string bytes = tansy::projectFileBytes(project);
    const auto oldLayout = tansy::projectFileLayout(loaded.bytes);
    const size_t newApp = bytes.size() - tansy::ProjectConsole::kSize - ProjectApp::kSize;
    const size_t field = ProjectApp::keystorePassword.offset;
    const size_t width = ProjectApp::keystorePassword.width;
    if (!oldLayout || oldLayout->appOffset + field + width > loaded.bytes.size()) return false;
    std::copy_n(loaded.bytes.begin() + static_cast<std::ptrdiff_t>(oldLayout->appOffset + field),
                width, bytes.begin() + static_cast<std::ptrdiff_t>(newApp + field));
    return tansy::files::replaceFileContent(loaded.path, bytes);
}

void prependToPath(const std::string& folder) {
    std::string tools = folder;
    if (endsWithSeparator(tools) && tools.size() > 1) tools.pop_back();
    const std::string path = tansy::environmentValue("PATH");
    setVariable("PATH", path.empty() ? tools : tools + kPathListSeparator + path);
}

// The tool runs in a folder of this run's own: two builds started at once
// would otherwise share the runner's script and output files in TEMP.
class PrivateFolder {
  public:
    explicit PrivateFolder(const std::string& temp) : folder_(makePrivateFolder(temp)) {}
    ~PrivateFolder() { removeFolder(folder_); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return folder_; }

  private:
    std::string folder_;
};

tansy::ScriptFolders scriptFolders(const BuildFolders& folders) {
    return {folders.home, programFolder(), folders.temp, folders.tools};
}

// The App Bundle from the script the build just wrote, then its readiness
// report (on standard error; the bundle's path on standard output). A report
// that finds what Google Play refuses is no failure of the build.
int bundleSteps(const Project& project, const BuildFolders& folders,
                const tansy::BuildRunSeams& seams, const std::string& work,
                const Progress& progress) {
    const std::string base = tansy::projectBaseName(project);
    const std::string script = folders.home + base + ".xml";
    const std::string bundle = tansy::bundlePathFor(folders.home, base);
    progress.step("running apkweld for the App Bundle");
    const tansy::CommandLine command = tansy::apkweldBundleCommand(script);
    progress.detail("> " + command.text());
    seams.setKeystorePassword(tansy::keystorePasswordForBuild(project));
    const std::string output = tansy::runCaptured(command, work);
    seams.setKeystorePassword("");
    progress.detail(output);
    const std::string error = tansy::buildErrorMessage(output);
    if (!error.empty()) {
        const size_t cut = error.find_first_of("\r\n");
        return fail(kExitBuildFailed,
                    "the App Bundle failed: " + tansy::trimBlanks(error.substr(0, cut)));
    }
    progress.step("built " + bundle);
    const tansy::CommandLine check = tansy::playCheckCommand(bundle);
    progress.detail("> " + check.text());
    writeText(Stream::err, tansy::runCaptured(check, work));
    writeText(Stream::out, bundle + "\n");
    return kExitSuccess;
}

} // namespace

int buildCommand(const BuildOptions& options) {
    const Progress progress(options.verbose);
    LoadedProject loaded;
    progress.step("loading " + tansy::completeProjectPath(options.projectPath));
    if (int rc = loadProjectFile(options.projectPath, loaded)) return rc;
    BuildFolders folders;
    if (int rc = chooseFolders(options, loaded, folders)) return rc;
    Project project = loaded.project;
    if (int rc = checkProject(project, folders.home)) return rc;
    if (int rc = choosePassword(project, options.passwordVariable)) return rc;
    if (int rc = checkTools(folders.tools)) return rc;

    // apkweld is found on PATH, as the program's start-up arranges it; it
    // takes the default key from the folder named here (or its own choice)
    // and works in TEMP.
    prependToPath(folders.tools);
    setVariable("APKWELD_TOOLS_FOLDER", folders.tools);
    if (!options.defaultKeyFolder.empty())
        setVariable("APKWELD_DEFAULT_KEY_FOLDER", options.defaultKeyFolder);
    setVariable("TEMP", folders.temp);
    const PrivateFolder work(folders.temp);
    if (work.path().empty())
        return fail(kExitWrite, "cannot make a working folder in " + folders.temp);

    tansy::BuildRunSeams seams = tansy::systemBuildSeams();
    seams.homeDirectory = folders.home;
    seams.programFolder = programFolder();
    seams.toolsFolder = folders.tools;
    seams.tempFolder = folders.temp;
    bool saved = true;
    seams.askMoveResources = [&](const std::string&) {
        if (options.moveResources) progress.step("moving the local resources to the app's folder");
        return options.moveResources;
    };
    seams.saveProjectFile = [&](const Project& p, const std::string&) {
        saved = saveChangedProject(loaded, p);
        return saved;
    };
    seams.defaultSplashBytes = [] {
        return std::string(reinterpret_cast<const char*>(kDefaultSplash), kDefaultSplashSize);
    };
    seams.post = [&](unsigned message) {
        if (message == tansy::MsgBusyStarted) progress.step("writing the build script");
    };
    seams.pause = [](unsigned) {}; // the GUI's pause before releasing its worker
    std::string output;
    bool ran = false;
    seams.runCaptured = [&](const tansy::CommandLine& command) {
        progress.step("running apkweld");
        progress.detail("> " + command.text());
        ran = true;
        output = tansy::runCaptured(command, work.path());
        progress.detail(output);
        return output;
    };
    tansy::runBuildSteps(project, seams);

    if (!saved)
        return fail(kExitWrite, "the resources were moved, but the project file " + loaded.path +
                                    " could not be rewritten with their new places");
    if (!tansy::buildErrorText.empty()) {
        std::string message = ran ? tansy::buildErrorMessage(output) : tansy::buildErrorText;
        // The first line says what failed; apkweld's log holds the rest.
        const size_t cut = message.find_first_of("\r\n");
        std::string line = "the build failed: " + tansy::trimBlanks(message.substr(0, cut));
        // The build run names the folder the Windows way, TEMP + "\" + name.
        const std::string& debug = tansy::buildDebugFolder;
        if (debug.size() > folders.temp.size() + 1)
            line += " (details: " + folders.temp + kSeparator +
                    debug.substr(folders.temp.size() + 1) + kSeparator + "apkweld.log)";
        return fail(kExitBuildFailed, line);
    }
    const std::string apk = folders.home + tansy::projectBaseName(project) + ".apk";
    progress.step("built " + apk);
    writeText(Stream::out, apk + "\n");
    if (!options.bundle) return kExitSuccess;
    return bundleSteps(project, folders, seams, work.path(), progress);
}

int scriptCommand(const BuildOptions& options) {
    LoadedProject loaded;
    if (int rc = loadProjectFile(options.projectPath, loaded)) return rc;
    BuildFolders folders;
    if (int rc = chooseFolders(options, loaded, folders)) return rc;
    if (loaded.project.app.text(ProjectApp::mainProgram).empty())
        return fail(kExitProjectContent, "the project has no main program");
    const std::string script = folders.home + tansy::projectBaseName(loaded.project) + ".xml";
    if (!tansy::writeBuildScript(loaded.project, scriptFolders(folders), script))
        return fail(kExitWrite, "cannot write the build script " + script);
    writeText(Stream::out, script + "\n");
    return kExitSuccess;
}

} // namespace tansyapk
