// The build run: judging the tool's output, the move of local resources,
// and the whole sequence with the tool faked or, for a failing build, the
// real apkweld run through the command runner.
#include "project/build_run.h"

#include "common/messages.h"
#include "language/language.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "project/names.h"
#include "project/settings_choices.h"
#include "project/project_file.h"
#include "device/command_runner.h"
#include "scratch_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fnmatch.h>
#include <vector>

namespace tansy {
namespace {

using projecttest::ScratchHome;

TEST(BuildRunOutput, JudgesTheToolsOutput) {
    struct Case {
        std::string output, error;
    } cases[] = {
        {"apkweld 1.0 - building x\nGame.apk correctly produced", ""},
        {"banner\nStep failed: signing\nThe keystore password is wrong\nmore", "The keystore password is wrong\nmore"},
        {"one line only", "one line only"},
        // Mended: no success text and nothing after the second line break.
        {"", "apkweld printed nothing: it could not be started, or it stopped at once. Check that "
             "tools\\apkweld.exe exists and runs."},
        {"\r\n", "apkweld printed nothing: it could not be started, or it stopped at once. Check "
                 "that tools\\apkweld.exe exists and runs."},
        {"banner\nStep failed: x\n", "apkweld ended without producing the APK:\rbanner\nStep failed: x\n"},
        {"banner\r\nStep failed: x\r\n\r\n", "apkweld ended without producing the APK:\rbanner\r\nStep failed: x\r\n\r\n"},
        // Without a second line break the whole output is the message.
        {"banner\nstep", "banner\nstep"},
        {"The tool stopped\r\n", "The tool stopped\r\n"},
        // The console's code page: 0x82 is an e with acute accent in page 437.
        {"b\ns\nCaf\x82 introuvable", "Caf\xE9 introuvable"},
    };
    for (const auto& c : cases) EXPECT_EQ(buildErrorFromOutput(c.output), c.error) << c.output;

    std::string longError = "b\ns\n" + std::string(300, 'x');
    EXPECT_EQ(buildErrorFromOutput(longError), std::string(259, 'x'));
}

TEST(BuildRunOutput, CommandLines) {
    EXPECT_EQ(apkweldCommand("C:\\Users\\Jo\\Tansy\\My Game.xml").text(),
              "apkweld \"C:\\Users\\Jo\\Tansy\\My Game.xml\"");
    EXPECT_FALSE(apkweldCommand("C:\\100%\\x.xml").isSafe());
    // The console stays open for the user: the password is cleared in it
    // once apkweld has ended.
    EXPECT_EQ(verboseBuildParameters("C:\\Tansy\\Game.xml"),
              "/K apkweld -v \"C:\\Tansy\\Game.xml\" & set \"APKWELD_KEYSTORE_PASSWORD=\"");
    EXPECT_EQ(buildDebugPattern("C:\\Temp", "20260412140559"), "C:\\Temp\\202604121405??.*");
}

// The verbose rebuild hands the script's path to cmd /K, which expands a "%"
// as a batch file would: the same rule and message as the normal build. An
// empty COMSPEC falls back to cmd.exe, as for every other command.
TEST(BuildRunOutput, VerboseRebuild) {
    struct Case {
        const char* comspec;
        std::string script, interpreter, parameters, error;
    } cases[] = {
        {"C:\\Windows\\system32\\cmd.exe", "C:\\Tansy\\Game.xml", "C:\\Windows\\system32\\cmd.exe",
         "/K apkweld -v \"C:\\Tansy\\Game.xml\" & set \"APKWELD_KEYSTORE_PASSWORD=\"", ""},
        {"", "C:\\Tansy\\Game.xml", "cmd.exe",
         "/K apkweld -v \"C:\\Tansy\\Game.xml\" & set \"APKWELD_KEYSTORE_PASSWORD=\"", ""},
        {"cmd.exe", "C:\\100%\\Game.xml", "", "",
         "The path of the build script holds a character that cannot be passed to apkweld (%, a "
         "double quote or a line break): C:\\100%\\Game.xml"},
    };
    for (const Case& c : cases) {
        const VerboseBuild v = verboseBuild(c.comspec, c.script);
        EXPECT_EQ(v.interpreter, c.interpreter) << c.script;
        EXPECT_EQ(v.parameters, c.parameters) << c.script;
        EXPECT_EQ(v.error, c.error) << c.script;
        EXPECT_EQ(v.error, scriptPathProblem(c.script)) << "the normal build's message";
    }
}

//--- the sequence, with seams that record

struct Recorder {
    std::vector<unsigned> posts;
    std::vector<std::string> questions, moves, commands, passwordsSeen;
    std::string passwordNow, output, found;
    std::string temp;
    SelectionLists lists;

    BuildRunSeams seams(const ScratchHome& home) {
        BuildRunSeams s;
        s.homeDirectory = home.path();
        s.programFolder = home.path("program/");
        s.tempFolder = temp.empty() ? home.path("temp") : temp;
        s.moveQuestion = "Move the resources to \"XXX\" ?";
        s.selection = &lists;
        s.askMoveResources = [this](const std::string& q) {
            questions.push_back(q);
            return true;
        };
        s.moveFile = [this](const std::string& from, const std::string& to) {
            moves.push_back(from + " -> " + to);
            return true;
        };
        s.defaultSplashBytes = [] { return std::string("POWERED bytes"); };
        s.timeStamp = [] { return std::string("20260412140559"); };
        s.setKeystorePassword = [this](const std::string& v) { passwordNow = v; };
        s.runCaptured = [this](const CommandLine& c) {
            commands.push_back(c.text());
            passwordsSeen.push_back(passwordNow);
            return output;
        };
        s.findFirst = [this](const std::string& pattern) {
            commands.push_back("find " + pattern);
            return found;
        };
        s.post = [this](unsigned m) { posts.push_back(m); };
        s.pause = [](unsigned) {};
        return s;
    }
};

Project sampleProject() {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "Snake");
    p.app.setText(ProjectApp::appFolder, "Snake");
    p.app.setText(ProjectApp::packageName, "com.nuv.snake");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/snake.bas");
    p.app.setText(ProjectApp::versionName, "1.0");
    p.app.setText(ProjectApp::versionCode, "10");
    return p;
}

TEST(BuildRunSteps, MovesResourcesOnYesAndKeepsSources) {
    ScratchHome home;
    Recorder r;
    Project p = sampleProject();
    p.projectFiles = std::vector<std::string>{"1nuv-basic/data/img/a.png", "0nuv-basic/source/lib.bas",
                                              "0Snake/data/b.png"};
    r.output = "banner\nSnake.apk correctly produced";
    runBuildSteps(p, r.seams(home));
    ASSERT_EQ(r.questions.size(), 1u);
    // The question handed over by the user-interface thread: the worker does
    // not read the language, which a language switch may be replacing.
    EXPECT_EQ(r.questions[0], "Move the resources to \"Snake\\data\" ?");
    ASSERT_EQ(r.moves.size(), 1u);
    EXPECT_EQ(r.moves[0], home.path() + "nuv-basic\\data\\img\\a.png -> " + home.path() +
                              "Snake\\data\\img\\a.png");
    EXPECT_TRUE(home.exists("Snake/data/img")) << "the target folder is created";
    EXPECT_EQ(*p.projectFiles, (std::vector<std::string>{"1Snake/data/img/a.png",
                                                         "0nuv-basic/source/lib.bas", "0Snake/data/b.png"}));
    EXPECT_EQ(p.app.text(ProjectApp::mainProgram), "nuv-basic/source/snake.bas");
    // The script refers to the moved file; the project file holds the new list.
    EXPECT_NE(home.read("Snake.xml").find("source=\"Snake/data/img/a.png\""), std::string::npos);
    Project loaded;
    ASSERT_TRUE(loadProject(loaded, home.path("Snake.nuv")));
    EXPECT_EQ(loaded.projectFiles->at(0), "1Snake/data/img/a.png");
}

// A loaded project has no selection lists; the copy-to-storage dialog
// rebuilds projectFiles from them, so they are made from projectFiles as it
// stands when the script is written, after the move.
TEST(BuildRunSteps, SelectionListsFollowTheFilesTheScriptNames) {
    ScratchHome home;
    Recorder r;
    Project p = sampleProject();
    p.projectFiles =
        std::vector<std::string>{"1nuv-basic/data/img/a.png", "0nuv-basic/source/lib.bas"};
    r.output = "banner\nSnake.apk correctly produced";
    runBuildSteps(p, r.seams(home));
    EXPECT_EQ(r.lists.items,
              (std::vector<std::string>{"Snake/data/img/a.png", "nuv-basic/source/lib.bas"}));
    EXPECT_EQ(r.lists.checked, (std::vector<int>{-1, -1}));
    EXPECT_EQ(r.lists.copyFlags, (std::vector<int>{1, 0}));

    // Lists the resource screen made are left as they are.
    Recorder again;
    again.lists.items = {"nuv-basic/source/lib.bas"};
    again.lists.checked = {-1};
    again.lists.copyFlags = {0};
    again.output = r.output;
    runBuildSteps(p, again.seams(home));
    EXPECT_EQ(again.lists.items, std::vector<std::string>{"nuv-basic/source/lib.bas"});
}

// Lists the resource screen made hold the old paths after a move; the copy-to-
// storage dialog would write them back into projectFiles, and the next build
// would miss the files.
TEST(BuildRunSteps, SelectionListsOfTheResourceScreenFollowTheMovedFiles) {
    ScratchHome home;
    Recorder r;
    Project p = sampleProject();
    p.projectFiles =
        std::vector<std::string>{"0nuv-basic/data/", "0nuv-basic/data/img/",
                                 "1nuv-basic/data/img/a.png", "0nuv-basic/source/lib.bas"};
    r.lists.items = {
        "nuv-basic/",           "nuv-basic/data/",          "nuv-basic/data/img/",
        "nuv-basic/data/b.png", "nuv-basic/data/img/a.png", "nuv-basic/source/lib.bas"};
    r.lists.checked = {0, -1, -1, 0, -1, -1};
    r.lists.copyFlags = {0, 0, 0, 0, 1, 0};
    r.output = "banner\nSnake.apk correctly produced";
    runBuildSteps(p, r.seams(home));
    EXPECT_EQ(r.lists.items,
              (std::vector<std::string>{"nuv-basic/", "Snake/data/", "Snake/data/img/",
                                        "nuv-basic/data/b.png", "Snake/data/img/a.png",
                                        "nuv-basic/source/lib.bas"}));
    // What the copy-to-storage dialog's OK makes of them.
    SelectionListsView view{r.lists.items, r.lists.checked, r.lists.copyFlags};
    EXPECT_EQ(applyCopyChoice(view, copyEntries(view)), *p.projectFiles);
    // Folder elements are made at their new place, not moved.
    EXPECT_EQ(r.moves, std::vector<std::string>{home.path() + "nuv-basic\\data\\img\\a.png -> " +
                                                home.path() + "Snake\\data\\img\\a.png"});
}

// A file that could not be moved (locked, or an older copy that cannot be
// replaced) stops the build with its name: an app built now would miss it
// or take the stale copy.
TEST(BuildRunSteps, AResourceThatCannotBeMovedStopsTheBuildNamingIt) {
    ScratchHome home;
    Recorder r;
    BuildRunSeams seams = r.seams(home);
    seams.moveFile = [&](const std::string& from, const std::string& to) {
        r.moves.push_back(from + " -> " + to);
        return from.find("b.png") == std::string::npos;
    };
    Project p = sampleProject();
    p.projectFiles = std::vector<std::string>{"1nuv-basic/data/a.png", "0nuv-basic/data/b.png",
                                              "0nuv-basic/data/c.png"};
    r.output = "banner\nSnake.apk correctly produced";
    runBuildSteps(p, seams);
    EXPECT_EQ(r.moves.size(), 3u) << "the others still move";
    EXPECT_EQ(*p.projectFiles,
              (std::vector<std::string>{"1Snake/data/a.png", "0nuv-basic/data/b.png",
                                        "0Snake/data/c.png"}));
    EXPECT_TRUE(r.commands.empty()) << "apkweld does not run";
    EXPECT_EQ(buildErrorText, "A resource file could not be moved into the app's folder, so the "
                              "build did not start. Close the program that uses the file, then "
                              "build again: " +
                                  home.path() + "nuv-basic\\data\\b.png");
    // The project file names every file where it is now.
    Project loaded;
    ASSERT_TRUE(loadProject(loaded, home.path("Snake.nuv")));
    EXPECT_EQ(*loaded.projectFiles, *p.projectFiles);
    EXPECT_FALSE(home.exists("Snake.xml"));
    EXPECT_EQ(r.posts, (std::vector<unsigned>{MsgBusyStarted, MsgBuildDone, MsgReleaseWorker}));
}

// The system's move replaces an older copy that a stale build left at the
// destination, and takes a file already moved by an earlier build as moved.
TEST(BuildRunSteps, TheSystemMoveReplacesAnOlderCopy) {
    ScratchHome home;
    home.write("nuv-basic/data/a.png", "new");
    home.write("Snake/data/a.png", "old");
    const BuildRunSeams s = systemBuildSeams();
    EXPECT_TRUE(s.moveFile(home.path("nuv-basic/data/a.png"), home.path("Snake/data/a.png")));
    EXPECT_EQ(home.read("Snake/data/a.png"), "new");
    EXPECT_TRUE(s.moveFile(home.path("nuv-basic/data/a.png"), home.path("Snake/data/a.png")));
    EXPECT_FALSE(
        s.moveFile(home.path("nuv-basic/data/none.png"), home.path("Snake/data/none.png")));
}

// The build's own messages come in the user's language, taken from the result
// screen's labels when the build starts; the tool's output alone is converted
// from the console's code page.
TEST(BuildRunSteps, TheBuildsOwnMessagesAreInTheUsersLanguage) {
    std::string french;
    ASSERT_TRUE(files::readWholeFile(TANSY_SOURCE_DIR "/resources/lang/fr.xml", french));
    const BuildMessages m = buildMessagesIn(screenTextIn(utf8ToAnsi(french), 8));
    EXPECT_EQ(m.withoutApk, "apkweld s'est termin\xE9 sans produire l'APK :");
    EXPECT_EQ(
        m.noThread,
        "La g\xE9n\xE9ration n'a pas pu d\xE9marrer : aucun thread n'a pu \xEAtre cr\xE9\xE9.");
    EXPECT_EQ(buildErrorFromOutput("banner\nStep failed: x\n", m),
              "apkweld s'est termin\xE9 sans produire l'APK :\rbanner\nStep failed: x\n");
    EXPECT_EQ(buildErrorFromOutput("", m), m.printedNothing);
    // A label the text lacks keeps its English default.
    EXPECT_EQ(buildMessagesIn("").moveFailed, BuildMessages().moveFailed);

    ScratchHome home;
    Recorder r;
    BuildRunSeams seams = r.seams(home);
    seams.messages = m;
    Project p = sampleProject();
    p.app.setText(ProjectApp::appFolder, "..");
    runBuildSteps(p, seams);
    EXPECT_EQ(buildErrorText.rfind("Le dossier de l'app doit \xEAtre un simple nom de dossier", 0),
              0u)
        << buildErrorText;
    EXPECT_NE(buildErrorText.find(": \"..\""), std::string::npos) << buildErrorText;
}

// The app folder is typed by the user or read from a project file, and the
// build moves files below it: anything but one plain folder name stops the
// build with a message naming it, before any file moves or is written.
TEST(BuildRunSteps, AnAppFolderThatIsNotAPlainNameStopsTheBuild) {
    const char* folders[] = {"..\\..\\X", "../X", "..",  "C:\\Windows", "\\\\server\\share",
                             "a\\b",      "",     "CON", "Snake."};
    for (const char* folder : folders) {
        ScratchHome home;
        home.write("nuv-basic/data/a.png", "picture");
        Recorder r;
        Project p = sampleProject();
        p.app.setText(ProjectApp::appFolder, folder);
        p.projectFiles = std::vector<std::string>{"1nuv-basic/data/a.png"};
        r.output = "banner\nSnake.apk correctly produced";
        runBuildSteps(p, r.seams(home));
        EXPECT_TRUE(r.questions.empty()) << folder;
        EXPECT_TRUE(r.moves.empty()) << folder;
        EXPECT_TRUE(r.commands.empty()) << folder;
        EXPECT_FALSE(home.exists("Snake.xml")) << folder;
        EXPECT_FALSE(home.exists("Snake.nuv")) << folder;
        EXPECT_EQ(home.read("nuv-basic/data/a.png"), "picture") << folder;
        EXPECT_EQ(*p.projectFiles, std::vector<std::string>{"1nuv-basic/data/a.png"}) << folder;
        EXPECT_EQ(buildErrorText,
                  std::string("The app folder must be one plain folder name (no \\ / : * ? \" | or "
                              "angle brackets, not . or .., not a device name such as CON); "
                              "change it in the advanced settings: \"") +
                      folder + "\"")
            << folder;
        EXPECT_EQ(r.posts, (std::vector<unsigned>{MsgBusyStarted, MsgBuildDone, MsgReleaseWorker}));
    }
}

// The runner writes the command into a batch file in the console's code page
// (437 in the native build): an accented home directory is carried, a letter
// the page lacks is named as the failure instead of an empty tool output.
TEST(BuildRunSteps, HomeDirectoryOutsideTheConsoleCodePageIsNamed) {
    struct Case {
        const char* folder;
        bool runs;
    } cases[] = {{"D\351sir\351e", true}, {"Jo\343o", false}}; // e acute; a tilde
    for (const Case& c : cases) {
        ScratchHome home;
        std::filesystem::create_directories(home.path(c.folder));
        Recorder r;
        BuildRunSeams seams = r.seams(home);
        seams.homeDirectory = home.path(c.folder) + "/";
        r.output = "banner\nSnake.apk correctly produced";
        Project p = sampleProject();
        runBuildSteps(p, seams);
        EXPECT_EQ(r.commands.size(), c.runs ? 1u : 0u) << c.folder;
        EXPECT_EQ(buildErrorText,
                  c.runs ? std::string()
                         : "The path of the build script holds a letter that the command "
                           "interpreter cannot read (it is not in the console's code page): " +
                               seams.homeDirectory + "Snake.xml")
            << c.folder;
    }
}

TEST(BuildRunSteps, NoQuestionWhenAllFilesAreSources) {
    ScratchHome home;
    Recorder r;
    Project p = sampleProject();
    p.projectFiles = std::vector<std::string>{"0nuv-basic/source/lib.bas"};
    r.output = "banner\nSnake.apk correctly produced";
    runBuildSteps(p, r.seams(home));
    EXPECT_TRUE(r.questions.empty());
    EXPECT_TRUE(buildErrorText.empty());
    EXPECT_TRUE(buildDebugFolder.empty());
    EXPECT_EQ(r.posts, (std::vector<unsigned>{MsgBusyStarted, MsgBuildDone, MsgReleaseWorker}));
    ASSERT_EQ(r.commands.size(), 1u) << "no folder search after a success";
    EXPECT_EQ(r.commands[0], "apkweld \"" + home.path() + "Snake.xml\"");
    EXPECT_EQ(home.read("nuv-basic/data/splash.jpg"), "POWERED bytes")
        << "splash on without own picture: the default one";
}

TEST(BuildRunSteps, FailureStoresTheErrorAndTheDebugFolder) {
    ScratchHome home;
    Recorder r;
    Project p = sampleProject();
    p.app.setText(ProjectApp::splashImage, "C:\\pics\\own.png");
    p.app.setText(ProjectApp::keystorePath, "C:\\keys\\k.jks");
    p.app.setText(ProjectApp::keystorePassword, "s3cret");
    r.output = "banner\nStep failed: signing\nThe keystore password is wrong";
    r.found = "20260412140601.apkweld";
    runBuildSteps(p, r.seams(home));
    EXPECT_EQ(buildErrorText, "The keystore password is wrong");
    EXPECT_EQ(buildDebugFolder, home.path("temp") + "\\20260412140601.apkweld");
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[1], "find " + home.path("temp") + "\\202604121405??.*");
    EXPECT_EQ(r.passwordsSeen, std::vector<std::string>{"s3cret"}) << "set for the tool's run";
    EXPECT_EQ(r.passwordNow, "") << "and cleared afterwards";
    EXPECT_EQ(home.read("Snake.xml").find("s3cret"), std::string::npos);
    EXPECT_FALSE(home.exists("nuv-basic/data/splash.jpg")) << "own splash picture: no default";
    EXPECT_EQ(r.posts, (std::vector<unsigned>{MsgBusyStarted, MsgBuildDone, MsgReleaseWorker}));
}

TEST(BuildRunSteps, HomeDirectoryWithPercentSignIsNamedAsTheFailure) {
    ScratchHome home;
    std::filesystem::create_directories(home.path("100%"));
    Recorder r;
    BuildRunSeams seams = r.seams(home);
    seams.homeDirectory = home.path("100%/");
    Project p = sampleProject();
    runBuildSteps(p, seams);
    EXPECT_TRUE(r.commands.empty()) << "the runner would refuse the line";
    EXPECT_EQ(buildErrorText, "The path of the build script holds a character that cannot be "
                              "passed to apkweld (%, a double quote or a line break): " +
                                  home.path("100%/Snake.xml"));
    EXPECT_EQ(r.posts, (std::vector<unsigned>{MsgBusyStarted, MsgBuildDone, MsgReleaseWorker}));
}

// The result screen offers a verbose rebuild and the tool's folder only for
// a build that started the tool: a build stopped before says so instead.
TEST(BuildRunSteps, TellsWhetherTheToolWasStarted) {
    struct Case {
        const char* name;
        const char* appFolder;
        const char* homeFolder; // below the scratch home; empty for the home itself
        const char* output;
        bool started;
    };
    const Case cases[] = {
        {"app folder refused", "..", "", "banner\nSnake.apk correctly produced", false},
        {"script path refused", "Snake", "100%", "banner\nSnake.apk correctly produced", false},
        {"tool failed", "Snake", "", "banner\nStep failed\nbad", true},
        {"tool succeeded", "Snake", "", "banner\nSnake.apk correctly produced", true},
    };
    buildToolStarted = true;
    for (const Case& c : cases) {
        ScratchHome home;
        Recorder r;
        BuildRunSeams seams = r.seams(home);
        if (*c.homeFolder) {
            std::filesystem::create_directories(home.path(c.homeFolder));
            seams.homeDirectory = home.path(c.homeFolder) + "/";
        }
        Project p = sampleProject();
        p.app.setText(ProjectApp::appFolder, c.appFolder);
        r.output = c.output;
        runBuildSteps(p, seams);
        EXPECT_EQ(buildToolStarted, c.started) << c.name;
        EXPECT_EQ(r.commands.empty(), !c.started) << c.name;
    }
}

// Sets an environment variable for one test and puts back what was there.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// The real apkweld through the command runner: its failure output and its
// working folder meet what the build run looks for.
TEST(BuildRunSteps, RealToolFailureReachesTheResultScreen) {
    ScratchHome home;
    Recorder r;
    r.temp = home.path("temp");
    std::filesystem::create_directories(r.temp);
    home.write("nuv-basic/source/snake.bas", "PRINT 1\r\n");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ScopedVariable path("PATH", std::string(TANSY_BINARY_DIR) + "/programs/apkweld:" + oldPath);
    ScopedVariable temp("TEMP", r.temp);
    BuildRunSeams s = r.seams(home);
    s.runCaptured = [](const CommandLine& c) { return runCaptured(c, ""); };
    s.findFirst = [](const std::string& pattern) {
        const size_t cut = pattern.rfind('\\');
        for (const auto& e : std::filesystem::directory_iterator(pattern.substr(0, cut)))
            if (::fnmatch(pattern.substr(cut + 1).c_str(), e.path().filename().c_str(), 0) == 0)
                return e.path().filename().string();
        return std::string();
    };
    s.timeStamp = [] {
        // The stamp of now, as the build run takes it.
        std::time_t t = std::time(nullptr);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", std::localtime(&t));
        return std::string(text);
    };
    Project p = sampleProject();
    p.app.setText(ProjectApp::packageName, "com.nuv.3DSnake");
    runBuildSteps(p, s);

    EXPECT_EQ(buildErrorText.rfind("Package name com.nuv.3DSnake is not valid: each part must start with a "
                                   "letter (line ", 0),
              0u)
        << buildErrorText;
    EXPECT_EQ(buildDebugFolder.rfind(r.temp + "\\", 0), 0u) << buildDebugFolder;
    EXPECT_TRUE(std::filesystem::exists(r.temp + "/" + buildDebugFolder.substr(r.temp.size() + 1) +
                                        "/apkweld.log"));
}

} // namespace
} // namespace tansy
