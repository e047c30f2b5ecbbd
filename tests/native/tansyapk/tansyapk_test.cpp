// tansyapk, the command-line build, run as a program: its failures (one line
// on standard error and an exit code each), show --json read back, the
// script command, and saved projects built into APKs with Debian's apktool,
// zipalign and apksigner, looked into with apksigner and aapt.
#include "json_writer.h"
#include "project/names.h"
#include "project/project_file.h"
#include "project/build_script.h"
#include "project/password_field.h"
#include "../project/scratch_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>

// POSIX has programs declare environ themselves; runProgram copies it for each child.
extern char** environ;

namespace tansy {
namespace {

namespace fs = std::filesystem;
using projecttest::ScratchHome;

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs a program with the environment of the tests, changed by env (an empty
// value removes the variable), standard output and error apart.
CliRun runProgram(const std::string& program, const std::vector<std::string>& args,
               const ScratchHome& scratch, const std::map<std::string, std::string>& env = {}) {
    // Copies the tests' environment, splitting each entry at its first '=' so that values may hold
    // '='; entries with no '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Removed before the overrides, so a password in the tests' own environment can neither
    // satisfy nor change the keystore cases.
    variables.erase("APKWELD_KEYSTORE_PASSWORD");
    for (const auto& [name, value] : env) {
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    }
    // envp and argv point into entries and words, which are not changed afterwards, so the
    // pointers stay valid through posix_spawn.
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // Standard input is /dev/null, so tansyapk never runs on a terminal. Both output files are
    // truncated on each run, so runs can share one scratch home.
    const std::string outPath = scratch.path("run.out"), errPath = scratch.path("run.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    CliRun run;
    // posix_spawn searches no PATH, so program must be a path. A child ended by a signal gives -1,
    // as does a failed spawn.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = scratch.read("run.out");
    run.err = scratch.read("run.err");
    return run;
}

std::string tansyapk() {
    return std::string(TANSY_BINARY_DIR) + "/tansyapk";
}
std::string buildTools() {
    return std::string(TANSY_BINARY_DIR) + "/tools";
}

// TEMP defaults to the scratch temp folder, and an entry in env for TEMP overrides it; the folder
// is made before the run.
CliRun tansyapkRun(const std::vector<std::string>& args, const ScratchHome& scratch,
                const std::map<std::string, std::string>& env = {}) {
    std::map<std::string, std::string> all{{"TEMP", scratch.path("temp")}};
    for (const auto& [k, v] : env)
        all[k] = v;
    fs::create_directories(scratch.path("temp"));
    return runProgram(tansyapk(), args, scratch, all);
}

Project sampleProject(const std::string& appName = "Snake") {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, appName);
    p.app.setText(ProjectApp::appFolder, "Snake");
    p.app.setText(ProjectApp::packageName, "com.nuv.snake");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/snake.bas");
    p.app.setText(ProjectApp::versionName, "1.0");
    p.app.setText(ProjectApp::versionCode, "10");
    p.console.setText(ProjectConsole::consoleTitle, appName);
    p.console.setText(ProjectConsole::inputPrompt, appName);
    return p;
}

// A project saved as the program saves it, with its main program in place.
std::string saveSample(const ScratchHome& home, const Project& p,
                       const std::string& name = "Snake") {
    home.write("nuv-basic/source/snake.bas", "PRINT \"Snake\"\r\n");
    const std::string path = home.path(name + ".nuv");
    EXPECT_TRUE(saveProject(p, path));
    return path;
}

// A failure must print nothing on standard output and exactly one line on standard error, starting
// with "tansyapk: " and holding part.
void expectOneLine(const CliRun& run, const std::string& part) {
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tansyapk: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
}

//--- failures

TEST(TansyapkFailures, EachEndsWithOneLineAndItsCode) {
    ScratchHome home;
    const std::string good = saveSample(home, sampleProject());
    home.write("garbage.nuv", "abc");
    // A later version: the list (empty), then the version byte 9.
    home.write("later.nuv", std::string("\x01\0\0\0\0\0\0\0\x09", 9) + std::string(4000, '\0'));
    // The first 500 bytes of a valid project, so the file starts right but ends too soon.
    home.write("short.nuv", projectFileBytes(sampleProject()).substr(0, 500));
    Project noMain = sampleProject();
    noMain.app.setText(ProjectApp::mainProgram, "");
    ASSERT_TRUE(saveProject(noMain, home.path("nomain.nuv")));
    Project gone = sampleProject();
    // Only gone.png is missing: the data folder exists once there.png is written, so the error
    // lists just gone.png and the absolute icon path.
    gone.projectFiles = std::vector<std::string>{"0nuv-basic/data/gone.png", "1nuv-basic/data/",
                                                 "0nuv-basic/data/there.png"};
    gone.app.setText(ProjectApp::iconPath, home.path("icons/gone.png"));
    home.write("nuv-basic/data/there.png", "x");
    ASSERT_TRUE(saveProject(gone, home.path("gone.nuv")));
    Project keystore = sampleProject();
    keystore.app.setText(ProjectApp::keystorePath, home.path("my.jks"));
    // Not a keystore; the cases still expect code 6 about the password, so its content must not
    // matter.
    home.write("my.jks", "not looked at before the password");
    ASSERT_TRUE(saveProject(keystore, home.path("keystore.nuv")));
    Project badPackage = sampleProject();
    // A package part that starts with a digit passes every check before the build and fails in
    // apkweld, which gives code 1.
    badPackage.app.setText(ProjectApp::packageName, "com.nuv.3DSnake");
    ASSERT_TRUE(saveProject(badPackage, home.path("badpackage.nuv")));
    fs::create_directories(home.path("emptytools"));
    // noapk holds apkweld but no Basic.apk, while emptytools holds neither, so each gives its own
    // code 5 message.
    fs::create_directories(home.path("noapk"));
    fs::copy_file(buildTools() + "/apkweld", home.path("noapk/apkweld"));

    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{}, 2, "A subcommand is required"},
        {{"frobnicate"}, 2, "frobnicate"},
        {{"build", good, "--colour"}, 2, "--colour"},
        {{"build", good, "--password", "s3cret"}, 2, "--password"},
        {{"show"}, 2, "project is required"},
        {{"build", home.path("missing.nuv")}, 3, "no project file at " + home.path("missing.nuv")},
        {{"show", home.path("missing")}, 3, "no project file at " + home.path("missing.nuv")},
        {{"show", home.path("temp.nuv")}, 3, "is a folder"},
        {{"show", home.path("garbage.nuv")}, 3, "is not a project file, or it is damaged"},
        {{"build", home.path("later.nuv")}, 3, "version 9, which this tansyapk cannot read"},
        {{"show", home.path("short.nuv")}, 3, "is damaged"},
        {{"build", home.path("nomain.nuv")}, 4, "the project has no main program"},
        {{"script", home.path("nomain.nuv")}, 4, "the project has no main program"},
        {{"build", home.path("gone.nuv")},
         4,
         "files of the project no longer exist in " + home.path() + ": nuv-basic/data/gone.png, " +
             home.path("icons/gone.png")},
        {{"build", good, "--home", home.path("nowhere")}, 2, "no home directory at"},
        {{"build", good, "--tools", home.path("nowhere")}, 5, "no tools folder at"},
        {{"build", good, "--tools", home.path("emptytools")}, 5, "has no apkweld"},
        {{"build", good, "--tools", home.path("noapk")}, 5, "has no base APK (Basic.apk)"},
        {{"build", home.path("keystore.nuv")},
         6,
         "give its password in the environment variable APKWELD_KEYSTORE_PASSWORD"},
        {{"build", home.path("keystore.nuv"), "--password-env", "SNAKE_KEY"},
         6,
         "in the environment variable SNAKE_KEY"},
        {{"build", home.path("badpackage.nuv"), "--tools", buildTools()},
         1,
         "the build failed: Package name com.nuv.3DSnake is not valid: each part must start "
         "with a letter"},
    };
    // Made after the saves and before the loop, so "show temp.nuv" finds a folder where a project
    // file should be.
    fs::create_directories(home.path("temp.nuv"));
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        // Each failure is reported with the arguments of its case, joined by blanks.
        SCOPED_TRACE(shown);
        const CliRun run = tansyapkRun(c.args, home);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        expectOneLine(run, c.message);
    }
}

// A failure inside apkweld names its log as "(details: path)"; the log must exist inside the TEMP
// given, and the project file keeps its saved size.
TEST(TansyapkFailures, BuilderFailureNamesApkweldsLog) {
    ScratchHome home;
    Project p = sampleProject();
    p.app.setText(ProjectApp::packageName, "com.nuv.3DSnake");
    const std::string project = saveSample(home, p);
    const CliRun run = tansyapkRun({"build", project, "--tools", buildTools()}, home);
    ASSERT_EQ(run.exitCode, 1) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m, std::regex("\\(details: ([^)]*)\\)"))) << run.err;
    EXPECT_TRUE(fs::exists(m[1].str())) << m[1];
    EXPECT_EQ(m[1].str().rfind(home.path("temp/"), 0), 0u) << "in the TEMP given";
    EXPECT_EQ(fs::file_size(project), projectFileBytes(p).size());
}

//--- show and script

TEST(TansyapkShow, JsonReadsBackAsTheProject) {
    // The name holds a quote and a backslash, and the keystore password is set, so both escaping
    // and leaving out the password are tested.
    ScratchHome home;
    Project p = sampleProject("Caf\xE9 \"Quote\" \\ Jeu");
    p.app.setValue(ProjectApp::permission(1), 1);
    p.app.setValue(ProjectApp::permission(6), 1);
    p.app.setText(ProjectApp::keystorePath, "C:\\keys\\my.jks");
    p.app.setText(ProjectApp::keyAlias, "me");
    p.app.setText(ProjectApp::keystorePassword, "s3cret-never-shown");
    p.app.setText(ProjectApp::loadingMessage, "Line one\tand a tab");
    p.app.setValue(ProjectApp::splashDisplay, 0);
    p.console.setValue(ProjectConsole::screenOrientation, 2);
    p.projectFiles = std::vector<std::string>{"1nuv-basic/data/a b.png", "0nuv-basic/data/"};
    const std::string path = saveSample(home, p);

    const CliRun run = tansyapkRun({"show", path, "--json"}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Checked on the raw text before parsing, so the password cannot appear anywhere in the
    // output.
    EXPECT_EQ(run.out.find("s3cret"), std::string::npos) << "no password, even protected";
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["appName"], "Caf\xC3\xA9 \"Quote\" \\ Jeu");
    EXPECT_EQ(j["versionName"], "1.0");
    EXPECT_EQ(j["versionCode"], "10");
    EXPECT_EQ(j["packageName"], "com.nuv.snake");
    EXPECT_EQ(j["appFolder"], "Snake");
    EXPECT_EQ(j["mainProgram"], "nuv-basic/source/snake.bas");
    // Neither the connection nor the splash time is set in sampleProject; these values come from
    // resetProject.
    EXPECT_EQ(j["connection"], "computer folder");
    EXPECT_EQ(j["permissions"],
              nlohmann::json::array({"WRITE_EXTERNAL_STORAGE", "INTERNET", "VIBRATE"}));
    EXPECT_EQ(j["loadingMessage"], "Line one\tand a tab");
    EXPECT_EQ(j["console"]["orientation"], "landscape");
    EXPECT_EQ(j["console"]["title"], "Caf\xC3\xA9 \"Quote\" \\ Jeu");
    EXPECT_EQ(j["splash"]["display"], false);
    EXPECT_EQ(j["splash"]["timeMs"], 1500);
    // The signing object has no password key at all.
    EXPECT_EQ(j["signing"],
              (nlohmann::json{
                  {"certificate", "keystore"}, {"keystore", "C:\\keys\\my.jks"}, {"alias", "me"}}));
    ASSERT_EQ(j["files"].size(), 2u);
    // A leading 1 becomes copyToStorage true, and a path ending in '/' becomes folder true.
    EXPECT_EQ(j["files"][0],
              (nlohmann::json{
                  {"path", "nuv-basic/data/a b.png"}, {"copyToStorage", true}, {"folder", false}}));
    EXPECT_EQ(j["files"][1]["folder"], true);

    // Without --json the same values come as text lines, and the password is still left out.
    const CliRun text = tansyapkRun({"show", path}, home);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("App name: Caf\xC3\xA9 \"Quote\" \\ Jeu\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Signing: keystore C:\\keys\\my.jks, alias me\n"), std::string::npos);
    EXPECT_NE(text.out.find("  nuv-basic/data/a b.png  (copied to the device storage)\n"),
              std::string::npos);
    EXPECT_EQ(text.out.find("s3cret"), std::string::npos);
}

TEST(TansyapkShow, JsonWriterEscapesWhatJsonRequires) {
    // The NUL case is built with its length of 17, so the bytes after the NUL stay in the string.
    const std::string cases[] = {"",
                                 "plain",
                                 "quote \" backslash \\",
                                 "line\nbreak\r\ttab",
                                 std::string("nul \0 bell \x07 esc \x1b", 17),
                                 "\xC3\xA9t\xC3\xA9"};
    for (const std::string& c : cases) {
        // Each case is used both as a key and as a value, and parsing the result back with
        // nlohmann shows the escaping is valid JSON.
        tansyapk::JsonWriter w;
        w.beginObject()
            .key(c)
            .value(c)
            .key("list")
            .beginArray()
            .value(c)
            .value(int32_t(-5))
            .value(true)
            .endArray()
            .endObject();
        const nlohmann::json j = nlohmann::json::parse(w.text());
        EXPECT_EQ(j[c], c);
        EXPECT_EQ(j["list"], (nlohmann::json::array({c, -5, true})));
    }
}

// The script command writes only the build script: no APK, no splash picture, and no change to the
// project.
TEST(TansyapkScript, WritesTheScriptBesideTheProjectOnly) {
    ScratchHome home;
    Project p = sampleProject();
    p.projectFiles = std::vector<std::string>{"0nuv-basic/data/pic.png"};
    const std::string path = saveSample(home, p);
    const std::string before = home.read("Snake.nuv");
    // The first run names a tools folder that does not exist yet and must fail with code 5; the
    // folder is made before the second run.
    const CliRun run = tansyapkRun({"script", path, "--tools", home.path("tools")}, home);
    fs::create_directories(home.path("tools"));
    const CliRun again = tansyapkRun({"script", path, "--tools", home.path("tools")}, home);
    EXPECT_EQ(run.exitCode, 5) << "the tools folder is named, so it must exist";
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, home.path("Snake.xml") + "\n");
    // The same folders the run used: the home, the TEMP set by tansyapkRun, and the tools path
    // with a trailing '/'.
    const ScriptFolders folders{home.path(), "", home.path("temp"), home.path("tools/")};
    EXPECT_EQ(home.read("Snake.xml"), "\xEF\xBB\xBF" + composeBuildScript(p, folders));
    EXPECT_EQ(home.read("Snake.nuv"), before);
    EXPECT_FALSE(home.exists("Snake.apk"));
    EXPECT_FALSE(home.exists("nuv-basic/data/splash.jpg")) << "the script only";
}

} // namespace
} // namespace tansy
