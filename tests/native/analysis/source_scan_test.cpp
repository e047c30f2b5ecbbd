/*
 * Drives the main-program scan against a scratch home directory and a scratch tools folder. The
 * fixture fills the tools folder with the companion library's web files and resets a Project whose
 * main program is nuv-basic/source/game.bas and whose app folder is Snake. Each test writes the
 * program text, runs one scan step or the whole analyseMainProgram, then reads back the program
 * file, the project file list and the app values. Project file entries are a one-character flag,
 * "1" or "0", followed by a path relative to the home directory.
 */
#include "analysis/source_scan.h"

#include "native/project/scratch_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tansy {
namespace {

using projecttest::ScratchHome;

// A home directory with the main program in nuv-basic/source/, and a tools
// folder holding the companion library's web files.
class SourceScanTest : public ::testing::Test {
  protected:
    // Every tool file holds "tool copy of " plus its name, so a test can tell a file copied from
    // the tools folder from one already in the home directory.
    SourceScanTest() {
        folders.homeDirectory = home.path();
        folders.toolsFolder = tools.path();
        for (const char* file : kCompanionWebFiles)
            tools.write(file, std::string("tool copy of ") + file);
        // The project is reset before the settings are written, so each test starts from the same
        // app values with only the main program and app folder set.
        resetProject(project);
        project.app.setText(ProjectApp::mainProgram, "nuv-basic/source/game.bas");
        project.app.setText(ProjectApp::appFolder, "Snake");
    }

    // The program path is fixed here and in program(), so the scan must resolve the main program
    // setting to this same file.
    void writeProgram(const std::string& text) { home.write("nuv-basic/source/game.bas", text); }
    std::string program() const { return home.read("nuv-basic/source/game.bas"); }

    // projectFiles is optional; an unset list reads as empty, so tests can compare with an empty
    // vector either way.
    std::vector<std::string> files() const {
        return project.projectFiles ? *project.projectFiles : std::vector<std::string>{};
    }

    ScratchHome home, tools;
    ScanFolders folders;
    Project project;
};

// The entries a successful library rewrite appends, in this order, each flagged "1" and placed
// under nuv-basic/data/.
const std::vector<std::string> kWebEntries = {
    "1nuv-basic/data/basic.js",
    "1nuv-basic/data/jquery-2.1.1.min.js",
    "1nuv-basic/data/jquery.mobile-1.4.5.min.css",
    "1nuv-basic/data/jquery.mobile-1.4.5.min.js",
    "1nuv-basic/data/styles.css",
};

TEST_F(SourceScanTest, MainProgramFileUsesOnlyTheFileName) {
    project.app.setText(ProjectApp::mainProgram, "elsewhere/deep/prog.bas");
    // Only the file name of the setting is kept and joined to nuv-basic\source with backslashes,
    // so "elsewhere/deep/prog.bas" becomes the home path plus "nuv-basic\source\prog.bas".
    EXPECT_EQ(mainProgramFile(project, folders), home.path() + "nuv-basic\\source\\prog.bas");
}

TEST_F(SourceScanTest, CompanionLibraryIncludeIsRewritten) {
    writeProgram("! My HTML app\r\n"
                 "\tInclude  \"Hx.Bas\"\r\n"
                 "html.open\r\n"
                 "  Include  \"Hx.Bas\"\r\n"
                 "print \"done\"\r\n");
    // Both include lines are rewritten: the keyword becomes "INCLUDE" with one blank, the name
    // becomes "HX.bas", and the leading tab or blanks stay.
    adaptCompanionLibrary(project, folders, mainProgramFile(project, folders));
    EXPECT_EQ(program(), "! My HTML app\r\n"
                         "\tINCLUDE \"HX.bas\"\r\n"
                         "html.open\r\n"
                         "  INCLUDE \"HX.bas\"\r\n"
                         "print \"done\"\r\n");
    // The rewrite must leave no game.bas.tmp behind.
    EXPECT_FALSE(home.exists("nuv-basic/source/game.bas.tmp"));
    EXPECT_EQ(files(), kWebEntries);
    // The web files came from the tools folder into a data folder of their own.
    EXPECT_EQ(home.read("nuv-basic/data/styles.css"), "tool copy of styles.css");
}

TEST_F(SourceScanTest, LibraryNamedAfterABlankIsFoundToo) {
    // An unquoted name followed by a "!" comment is still rewritten, and the comment is dropped
    // from the line.
    writeProgram("x = 1\r\n\tinclude Hx.bas ! html\r\nx = 2\r\n");
    adaptCompanionLibrary(project, folders, mainProgramFile(project, folders));
    EXPECT_EQ(program(), "x = 1\r\n\tINCLUDE \"HX.bas\"\r\nx = 2\r\n");
}

TEST_F(SourceScanTest, ProgramsWithoutTheLibraryAreNotTouched) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"no mention", "print \"hello\"\r\n"},
        {"no include before it", "x$ = \"hx.bas\"\r\n"},
        {"no CR LF after it", "include \"hx.bas\"\n"},
    };
    // The last write time check shows the file was not rewritten at all, not merely rewritten with
    // the same text; a bare LF after the name or a name outside an include is not enough.
    for (const Case& c : cases) {
        writeProgram(c.text);
        const auto stamp = std::filesystem::last_write_time(home.path("nuv-basic/source/game.bas"));
        adaptCompanionLibrary(project, folders, mainProgramFile(project, folders));
        EXPECT_EQ(program(), c.text) << c.what;
        EXPECT_EQ(std::filesystem::last_write_time(home.path("nuv-basic/source/game.bas")), stamp)
            << c.what;
        EXPECT_EQ(files(), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(SourceScanTest, DataResourcesAreFoundBeforeTheyAreCopied) {
    // Existing entries are matched against nuv-basic/data and the app folder's data folder in any
    // letter case; they keep their text and get the flag "1".
    project.projectFiles = std::vector<std::string>{
        "1NUV-BASIC/DATA/BASIC.JS",                    // already there, any case
        "1Snake/data/jquery-2.1.1.min.js",             // in the app folder
        "0nuv-basic/data/jquery.mobile-1.4.5.min.css", // listed, not copied yet
        "0snake/data/jquery.mobile-1.4.5.min.js",      // app folder, other case
    };
    // styles.css exists only under Snake/data, so it is listed from there and no copy is made into
    // nuv-basic/data.
    home.write("Snake/data/styles.css", "mine");
    for (const char* file : kCompanionWebFiles)
        addDataResource(project, folders, file);
    EXPECT_EQ(files(), (std::vector<std::string>{
                           "1NUV-BASIC/DATA/BASIC.JS",
                           "1Snake/data/jquery-2.1.1.min.js",
                           "1nuv-basic/data/jquery.mobile-1.4.5.min.css",
                           "1snake/data/jquery.mobile-1.4.5.min.js",
                           "1Snake/data/styles.css",
                       }));
    EXPECT_FALSE(home.exists("nuv-basic/data/styles.css"));
}

TEST_F(SourceScanTest, ADataFileInNuvBasicIsListedNotCopied) {
    // The home copy is kept as it is, not overwritten by the tool copy.
    home.write("nuv-basic/data/basic.js", "own");
    addDataResource(project, folders, "basic.js");
    EXPECT_EQ(files(), std::vector<std::string>{"1nuv-basic/data/basic.js"});
    EXPECT_EQ(home.read("nuv-basic/data/basic.js"), "own");

    // A missing tool copy is appended all the same.
    addDataResource(project, folders, "absent.css");
    ASSERT_FALSE(files().empty());
    EXPECT_EQ(files().back(), "1nuv-basic/data/absent.css");
}

TEST_F(SourceScanTest, StorageFoldersFollowWhatTheProgramUses) {
    struct Case {
        const char* text;
        int32_t dataDir;
        int32_t databaseDir;
    } cases[] = {
        {"Text.Write.Ln f, x$", 1, 0},       {"byte.write.byte f, 1", 1, 0},
        {"BYTE.COPY f, g$", 1, 0},           {"console.save \"log.txt\"", 1, 0},
        {"gr.camera.autoshoot n", 1, 0},     {"! uses SQL.open later", 0, 1},
        {"text.write.ln f, \"sql.\"", 1, 1}, {"print 1", 0, 0},
    };
    // The project is reset for each case so a flag set by an earlier case cannot carry over; even
    // a "sql." inside a comment or a quoted text sets the database folder.
    for (const Case& c : cases) {
        resetProject(project);
        project.app.setText(ProjectApp::mainProgram, "nuv-basic/source/game.bas");
        writeProgram(c.text);
        detectStorageFolders(project, folders);
        EXPECT_EQ(project.app.value(ProjectApp::createDataDir), c.dataDir) << c.text;
        EXPECT_EQ(project.app.value(ProjectApp::createDatabaseDir), c.databaseDir) << c.text;
    }
}

TEST_F(SourceScanTest, TheWholeScanRunsOncePerProject) {
    // The "1"-flagged databases entry and the five web entries, plus the two given, make the seven
    // entries checked below.
    writeProgram("include \"hx.bas\"\r\ngps.open\r\n");
    project.projectFiles =
        std::vector<std::string>{"0nuv-basic/source/game.bas", "1nuv-basic/databases/Scores.DB"};
    analyseMainProgram(project, folders);
    EXPECT_TRUE(project.sourceAnalysed);
    EXPECT_EQ(program(), "INCLUDE \"HX.bas\"\r\ngps.open\r\n");
    EXPECT_EQ(project.app.value(ProjectApp::createDatabaseDir), 1);
    // The web files listed with "1" ask for the data folder.
    EXPECT_EQ(project.app.value(ProjectApp::createDataDir), 1);
    EXPECT_EQ(project.app.value(ProjectApp::permission(4)), 1);
    EXPECT_EQ(files().size(), 7u);

    // A second run changes nothing, even when the program has changed.
    const Project before = project;
    writeProgram("include \"hx.bas\"\r\nvibrate p[], -1\r\n");
    project.projectFiles->push_back("0extra.txt");
    analyseMainProgram(project, folders);
    EXPECT_EQ(project.app.bytes, before.app.bytes);
    EXPECT_EQ(program(), "include \"hx.bas\"\r\nvibrate p[], -1\r\n");
}

TEST_F(SourceScanTest, AnUnreadableProgramStillGetsTheListAndPermissions) {
    // No program file is written, yet the "1"-flagged data entry still sets the data folder and
    // permission(0), while the "0"-flagged .db entry leaves the database folder at 0.
    project.projectFiles = std::vector<std::string>{"1nuv-basic/data/a.txt", "0b.db"};
    analyseMainProgram(project, folders);
    EXPECT_EQ(project.app.value(ProjectApp::createDataDir), 1);
    EXPECT_EQ(project.app.value(ProjectApp::createDatabaseDir), 0);
    EXPECT_EQ(project.app.value(ProjectApp::permission(0)), 1);
    EXPECT_TRUE(project.sourceAnalysed);
    EXPECT_FALSE(home.exists("nuv-basic/source/game.bas"));
}

} // namespace
} // namespace tansy
