/*
 * Runs each end-to-end test inside a scratch tree: Sandbox makes root/home and root/temp and
 * points the TEMP variable at temp until it is destroyed. Helpers write files and build scripts
 * into home, run apkweld or host tools as child processes, and split apkweld's output into lines.
 * newProject fills a project the way the app-details screen does.
 */
#include "apkweld_e2e_support.h"

#include "project/names.h"

#include <cstdlib>
#include <unistd.h>

namespace apkweld_e2e {

Sandbox::Sandbox() {
    root = fs::temp_directory_path() /
           ("apkweld_e2e_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run with the same pid and test name left behind.
    fs::remove_all(root);
    home = root / "home";
    temp = root / "temp";
    fs::create_directories(home);
    fs::create_directories(temp);
    // apkweld inherits TEMP: its working folders land in the sandbox.
    const char *previous = std::getenv("TEMP");
    // The previous TEMP is saved so the destructor can restore it.
    hadTemp = previous != nullptr;
    if (hadTemp) oldTemp = previous;
    ::setenv("TEMP", temp.c_str(), 1);
    // A plain file, so workFolders, which lists only directories, never counts it.
    apkweld::writeFile(temp / "dummy", "");
}

Sandbox::~Sandbox() {
    // Restores or removes TEMP, so later tests see the environment as it was before.
    if (hadTemp)
        ::setenv("TEMP", oldTemp.c_str(), 1);
    else
        ::unsetenv("TEMP");
    if (!::testing::Test::HasFailure()) fs::remove_all(root);
}

void Sandbox::put(const std::string &rel, const std::string &bytes) const {
    fs::create_directories((home / rel).parent_path());
    ASSERT_TRUE(apkweld::writeFile(home / rel, bytes));
}

// home and the program folder end in '/', while temp does not.
tansy::ScriptFolders Sandbox::folders(const std::string &programFolder) const {
    return {home.string() + "/", programFolder.empty() ? binaryDir() + "/" : programFolder,
            temp.string()};
}

std::string Sandbox::writeScript(const tansy::Project &p, const std::string &programFolder) const {
    const std::string path = (home / (tansy::projectBaseName(p) + ".xml")).string();
    EXPECT_TRUE(tansy::writeBuildScript(p, folders(programFolder), path));
    return path;
}

std::vector<fs::path> Sandbox::workFolders() const {
    std::vector<fs::path> out;
    for (const auto &e : fs::directory_iterator(temp))
        if (e.is_directory()) out.push_back(e.path());
    return out;
}

ToolRun runApkweld(const std::string &script, const apkweld::ExtraEnvironment &env, bool verbose) {
    std::vector<std::string> args;
    if (verbose) args.push_back("-v");
    args.push_back(script);
    return runApkweldWith(args, env);
}

ToolRun runApkweldWith(const std::vector<std::string> &args, const apkweld::ExtraEnvironment &env) {
    apkweld::Command c{apkweldProgram().string(), args};
    apkweld::ProcessResult r = apkweld::runProcess(c, env, {});
    // 127 is the shell's exit status for a command it cannot find.
    EXPECT_TRUE(r.started && r.exitCode != 127) << "apkweld missing at " << c.program;
    ToolRun run{r.exitCode, r.output, {}};
    // Splits on '\n' without keeping a trailing empty line: "x\ny\n" gives "x" and "y", and
    // "a\n\nb" keeps the empty middle line.
    size_t pos = 0;
    while (pos < r.output.size()) {
        size_t nl = r.output.find('\n', pos);
        if (nl == std::string::npos) nl = r.output.size();
        run.lines.push_back(r.output.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return run;
}

std::string tool(const std::string &program, const std::vector<std::string> &args, int *exitCode) {
    apkweld::ProcessResult r = apkweld::runProcess({program, args}, {}, {});
    EXPECT_TRUE(r.started) << program;
    if (exitCode) *exitCode = r.exitCode;
    return r.output;
}

void decode(const fs::path &apk, const fs::path &folder) {
    int rc = -1;
    std::string out = tool("apktool", {"d", "-f", "-o", folder.string(), apk.string()}, &rc);
    ASSERT_EQ(rc, 0) << out;
}

std::string readText(const fs::path &p) {
    std::string t;
    apkweld::readFile(p, t);
    return t;
}

tansy::Project newProject(const std::string &appName, const std::string &appFolder,
                          const std::string &packageName, const std::string &mainProgram) {
    using tansy::ProjectApp;
    tansy::Project p;
    // Resets the project first, so every field not set below keeps its default.
    tansy::resetProject(p);
    p.app.setText(ProjectApp::appName, appName);
    p.app.setText(ProjectApp::appFolder, appFolder);
    p.app.setText(ProjectApp::packageName, packageName);
    p.app.setText(ProjectApp::mainProgram, mainProgram);
    p.app.setText(ProjectApp::versionName, "0.1");
    p.app.setText(ProjectApp::versionCode, "1");
    p.console.setText(tansy::ProjectConsole::consoleTitle, appName);
    p.console.setText(tansy::ProjectConsole::inputPrompt, appName);
    return p;
}

} // namespace apkweld_e2e
