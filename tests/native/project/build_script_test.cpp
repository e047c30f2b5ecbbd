/*
 * Checks the build script the project code writes for a project. Helper functions build Projects
 * as the wizard would leave them: a minimal one with only the app details, one with every advanced
 * setting, and one full of non-ASCII bytes and markup characters. Whole scripts written by
 * writeBuildScript are compared byte for byte with golden files, and encoding and line endings are
 * checked on what was written to disk. Single rules are checked on the string composeBuildScript
 * returns, and further tests cover escaping, target paths, the load list and the selection lists
 * built from projectFiles.
 */
#include "project/build_script.h"

#include "native/project/scratch_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tansy {
namespace {

using projecttest::ScratchHome;

// The first two folders end with a backslash and the temp folder does not. The script joins the
// temp folder to "\dummy" itself, as SplashOffPointsAtAnEmptyStandIn expects.
const ScriptFolders kFolders{"C:\\Users\\me\\APKs\\", "C:\\Program Files\\TansyAPK\\",
                             "C:\\Users\\me\\AppData\\Local\\Temp"};

// A project as the wizard leaves it after the app details screen.
Project detailsProject(const char* appName, const char* folder, const char* program) {
    Project p;
    // Resetting first gives every field not set below its default value, so the golden files
    // depend only on what these helpers set.
    resetProject(p);
    ProjectApp& a = p.app;
    a.setText(ProjectApp::appName, appName);
    a.setText(ProjectApp::appFolder, folder);
    // For example, the folder "Snake" gives the package name "com.nuv.Snake".
    a.setText(ProjectApp::packageName, std::string("com.nuv.") + folder);
    a.setText(ProjectApp::mainProgram, std::string("nuv-basic/source/") + program);
    a.setText(ProjectApp::versionName, "0.1");
    a.setText(ProjectApp::versionCode, "0001");
    // Each entry is a one-character flag followed by a path. The LoadList and SelectionRefresh
    // tests show that '1' marks a file for the load list and the copy flag, while '0' does not.
    // The main program itself is flagged '0'.
    p.projectFiles = std::vector<std::string>{std::string("0nuv-basic/source/") + program};
    return p;
}

Project defaultsProject() {
    return detailsProject("Snake", "Snake", "snake.bas");
}

Project everythingProject() {
    Project p = detailsProject("Snake Deluxe", "Snake", "snake.bas");
    ProjectApp& a = p.app;
    a.setText(ProjectApp::versionName, "1.2.3");
    a.setText(ProjectApp::versionCode, "0123");
    a.setText(ProjectApp::iconPath, "C:\\Pictures\\snake icon.png");
    a.setText(ProjectApp::keystorePath, "C:\\Keys\\release.jks");
    a.setText(ProjectApp::keyAlias, "snake");
    a.setText(ProjectApp::keystorePassword, "s3cret_$#");
    a.setText(ProjectApp::splashImage, "C:\\Pictures\\splash.png");
    a.setText(ProjectApp::splashColor, "A0B1C2");
    a.setText(ProjectApp::progressMarker, "*");
    a.setText(ProjectApp::loadingMessage, "Loading levels...");
    // autoStart only reaches the script together with advancedSettings (see
    // AutoStartNeedsTheAdvancedSettings), so both are switched on here.
    for (LongField f :
         {ProjectApp::advancedSettings, ProjectApp::createDataDir, ProjectApp::createDatabaseDir,
          ProjectApp::autoStart, ProjectApp::hardwareAcceleration, ProjectApp::showLoadingMessage,
          ProjectApp::encryptSources})
        a.setValue(f, 1);
    a.setValue(ProjectApp::splashTime, 3000);
    for (int row : {1, 4, 6, 17, 20})
        a.setValue(ProjectApp::permission(row), 1);
    ProjectConsole& c = p.console;
    c.setText(ProjectConsole::consoleTitle, "Snake console");
    c.setText(ProjectConsole::inputPrompt, "Your move");
    c.setText(ProjectConsole::fontColor, "0xff00ff00");
    c.setValue(ProjectConsole::fontSize, 3);
    c.setValue(ProjectConsole::fontTypeface, 2);
    c.setValue(ProjectConsole::screenOrientation, 3);
    c.setValue(ProjectConsole::linedConsole, 0);
    // This mixes folder entries (ending in '/') with files under the interpreter folder and one
    // file under the app folder "Snake/". Together they exercise every target-path and load-list
    // case in a single golden file.
    p.projectFiles = std::vector<std::string>{
        "0nuv-basic/source/snake.bas",     "0nuv-basic/source/lib/",
        "1nuv-basic/source/lib/moves.bas", "0nuv-basic/data/",
        "1nuv-basic/data/levels/one.txt",  "0nuv-basic/data/snake.png",
        "1nuv-basic/databases/scores.db",  "1Snake/data/intro.txt",
    };
    return p;
}

Project accentedProject() {
    // The app name carries an ampersand and a non-ASCII byte, and so does the program name. These
    // exercise both XML escaping and the conversion to UTF-8 on write.
    Project p = detailsProject("Caf\xE9 & Co", "CafeCo", "caf\xE9.bas");
    ProjectApp& a = p.app;
    a.setValue(ProjectApp::splashDisplay, 0);
    a.setText(ProjectApp::iconPath, "C:\\<odd>\\\"icon\".png");
    p.console.setText(ProjectConsole::consoleTitle, "Tom's \"Caf\xE9\" <menu>");
    // projectFiles is an optional. detailsProject has already filled it, so push_back here has a
    // list to extend.
    p.projectFiles->push_back("1nuv-basic/data/R&D.txt");
    return p;
}

// Binary mode keeps CR LF pairs and the byte order mark exactly as stored. A golden file that
// cannot be opened yields an empty string, so the comparison fails instead of the test crashing.
std::string readBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole script, written through writeBuildScript, against its golden
// file byte for byte (byte order mark and CR LF included).
void expectGolden(const Project& project, const char* goldenName) {
    ScratchHome folder;
    ASSERT_TRUE(writeBuildScript(project, kFolders, folder.path("script.xml")));
    const std::string written = folder.read("script.xml");
    const std::string goldenPath =
        std::string(TANSY_SOURCE_DIR) + "/tests/native/golden/" + goldenName;
    const std::string golden = readBinary(goldenPath);
    // On a mismatch, the written script is saved under the build folder with the golden file's
    // name, so the two can be compared by hand.
    EXPECT_EQ(written, golden) << goldenName;
    // Leave what was written beside the build for a diff by hand.
    if (written != golden)
        std::ofstream(std::string(TANSY_BINARY_DIR) + "/" + goldenName, std::ios::binary)
            << written;
}

TEST(BuildScript, DefaultProjectMatchesItsGoldenFile) {
    expectGolden(defaultsProject(), "script_defaults.xml");
}

TEST(BuildScript, EveryAdvancedSettingMatchesItsGoldenFile) {
    expectGolden(everythingProject(), "script_everything.xml");
}

TEST(BuildScript, AccentsAndMarkupMatchTheirGoldenFile) {
    expectGolden(accentedProject(), "script_accented.xml");
}

// Checks three things on a written file: the first three bytes are the UTF-8 byte order mark, the
// single byte 0xE9 of the app name reaches the file as 0xC3 0xA9 with the ampersand escaped, and
// no bare 0xE9 byte is left anywhere.
TEST(BuildScript, IsUtf8WithAByteOrderMarkAndCrLf) {
    ScratchHome folder;
    ASSERT_TRUE(writeBuildScript(accentedProject(), kFolders, folder.path("s.xml")));
    const std::string bytes = folder.read("s.xml");
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("value=\"Caf\xC3\xA9 &amp; Co\""), std::string::npos);
    EXPECT_EQ(bytes.find('\xE9'), std::string::npos);
    size_t lineFeeds = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        ++lineFeeds;
        // Every LF must follow a CR. The i > 0 test keeps an LF at offset 0 from reading before
        // the string.
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
    // More than 40 lines is a floor that catches a script cut short.
    EXPECT_GT(lineFeeds, 40u);
}

// With only the app details filled in, none of the optional elements or attributes may appear,
// including signing, the icon, the load list and encryption.
TEST(BuildScript, PlainProjectLeavesOutTheOptionalLines) {
    const std::string script = composeBuildScript(defaultsProject(), kFolders);
    for (const char* absent :
         {"progress_marker", "splash_display", "type=\"color\"", "loading_msg",
          "Change advanced options", "RECEIVE_BOOT_COMPLETED", "BootUpReceiver", "set_app_icon",
          "sign_with", "load_file_names", "encrypt_file"})
        EXPECT_EQ(script.find(absent), std::string::npos) << absent;
}

// Setting autoStart alone adds nothing. Only with advancedSettings also set do the boot permission
// and the enabled receiver attribute appear.
TEST(BuildScript, AutoStartNeedsTheAdvancedSettings) {
    Project p = defaultsProject();
    p.app.setValue(ProjectApp::autoStart, 1);
    std::string script = composeBuildScript(p, kFolders);
    EXPECT_EQ(script.find("RECEIVE_BOOT_COMPLETED"), std::string::npos);
    p.app.setValue(ProjectApp::advancedSettings, 1);
    script = composeBuildScript(p, kFolders);
    EXPECT_NE(script.find("\t\t<add_permission name=\"RECEIVE_BOOT_COMPLETED\" />\r\n"),
              std::string::npos);
    EXPECT_NE(script.find("attribute=\"android:enabled\" value=\"true\" />"), std::string::npos);
}

TEST(BuildScript, SplashOffPointsAtAnEmptyStandIn) {
    ScratchHome temp;
    ScriptFolders folders = kFolders;
    // Drops the last character of the ScratchHome path, its trailing separator, because the script
    // adds "\dummy" itself.
    folders.tempFolder = temp.path().substr(0, temp.path().size() - 1);
    temp.write("dummy", "kept");
    Project p = defaultsProject();
    p.app.setValue(ProjectApp::splashDisplay, 0);
    ScratchHome out;
    ASSERT_TRUE(writeBuildScript(p, folders, out.path("s.xml")));
    // With the splash off, the splash copy points at the temp folder's "dummy" file, and its
    // target has an empty extension after "splash.".
    EXPECT_NE(out.read("s.xml").find("\t<copy_file source=\"" + folders.tempFolder +
                                     "\\dummy\" target=\"res/drawable/splash.\" />\r\n"),
              std::string::npos);
    // An existing dummy file is used as it is, and its contents are not overwritten.
    EXPECT_EQ(temp.read("dummy"), "kept");

    // Once the dummy is removed, writing the script creates it again.
    std::remove(temp.path("dummy").c_str());
    ASSERT_TRUE(writeBuildScript(p, folders, out.path("s.xml")));
    EXPECT_TRUE(temp.exists("dummy"));
}

// The keystore password never appears in the script, whose sign_with element carries an empty
// password attribute. keystorePasswordForBuild hands the password over for the environment
// variable instead, and gives an empty string when no keystore path is set.
TEST(BuildScript, KeystorePasswordGoesToTheEnvironmentNotTheFile) {
    const Project p = everythingProject();
    const std::string script = composeBuildScript(p, kFolders);
    EXPECT_EQ(script.find("s3cret"), std::string::npos);
    EXPECT_NE(
        script.find("\t<sign_with certificate=\"C:\\Keys\\release.jks\" password=\"\" "
                    "alias=\"snake\" />\r\n"),
        std::string::npos);
    EXPECT_EQ(keystorePasswordForBuild(p), "s3cret_$#");
    EXPECT_STREQ(kKeystorePasswordVariable, "APKWELD_KEYSTORE_PASSWORD");

    Project unsigned_ = p;
    unsigned_.app.setText(ProjectApp::keystorePath, "");
    EXPECT_EQ(keystorePasswordForBuild(unsigned_), "");
}

// escapeXml escapes &, < and > always, and it escapes a quote only when it matches the attribute's
// quote: an apostrophe stays as it is inside double quotes. An existing entity is escaped again,
// so "&amp;" becomes "&amp;amp;". A non-ASCII byte passes unchanged.
TEST(BuildScript, ValuesAreEscaped) {
    struct Case {
        const char* value;
        XmlQuote quote;
        const char* escaped;
    } cases[] = {
        {"Tom & Jerry", XmlQuote::doubleQuote, "Tom &amp; Jerry"},
        {"C:\\a<b>\\c", XmlQuote::doubleQuote, "C:\\a&lt;b&gt;\\c"},
        {"say \"hi\"", XmlQuote::doubleQuote, "say &quot;hi&quot;"},
        {"it's", XmlQuote::doubleQuote, "it's"},
        {"it's", XmlQuote::singleQuote, "it&apos;s"},
        {"&amp;", XmlQuote::doubleQuote, "&amp;amp;"},
        {"caf\xE9", XmlQuote::doubleQuote, "caf\xE9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeXml(c.value, c.quote), c.escaped) << c.value;
}

// "assets/" is put in front, and each occurrence of "nuv-basic" becomes the app folder, even
// inside a file name: "a/nuv-basic/nuv-basic.txt" with "X" gives "assets/a/X/X.txt". A path
// already under the app folder is only prefixed.
TEST(BuildScript, TargetPathsMapTheInterpreterFolder) {
    EXPECT_EQ(targetPathOf("nuv-basic/source/snake.bas", "Snake"), "assets/Snake/source/snake.bas");
    EXPECT_EQ(targetPathOf("a/nuv-basic/nuv-basic.txt", "X"), "assets/a/X/X.txt");
    EXPECT_EQ(targetPathOf("Snake/data/x", "Snake"), "assets/Snake/data/x");
}

// Only '1' entries are listed, in order. A file under the interpreter's or the app's data or
// databases folder keeps only the part after that folder. Other paths are given relative to the
// data folder with "../", so "nuv-basic/source/lib.bas" becomes "../source/lib.bas", and the
// interpreter folder's name is dropped. The data folder entry itself gives an empty name, and
// "old.DB" in the data folder comes out as "../data/old.DB".
TEST(LoadList, NamesAreRelativeToTheAppDataFolders) {
    struct Case {
        const char* element;
        const char* name; // nullptr: not in the list
    } cases[] = {
        {"1nuv-basic/data/levels/one.txt", "levels/one.txt"},
        {"1nuv-basic/source/lib.bas", "../source/lib.bas"},
        {"1nuv-basic/databases/scores.db", "scores.db"},
        {"1nuv-basic/data/old.DB", "../data/old.DB"},
        {"1Snake/data/intro.txt", "intro.txt"},
        {"1Snake/databases/a.db", "a.db"},
        {"1other/data/x.txt", "../other/data/x.txt"},
        {"1nuv-basic/data/data/x.txt", "x.txt"},
        {"0nuv-basic/data/skipped.txt", nullptr},
        {"1nuv-basic/data/", ""},
    };
    Project p = defaultsProject();
    // emplace() replaces the details project's list with an empty one, so only the cases below are
    // in it.
    p.projectFiles.emplace();
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        p.projectFiles->push_back(c.element);
        if (c.name) expected.push_back(c.name);
    }
    EXPECT_EQ(loadList(p), expected);
}

// With no app folder, only interpreter-folder paths are shortened. "1x/y.txt" keeps all its
// slashes and gets "../" in front.
TEST(LoadList, AnEmptyAppFolderRemovesNoSlashes) {
    Project p = defaultsProject();
    p.app.setText(ProjectApp::appFolder, "");
    p.projectFiles = std::vector<std::string>{"1nuv-basic/data/levels/one.txt", "1x/y.txt"};
    EXPECT_EQ(loadList(p), (std::vector<std::string>{"levels/one.txt", "../x/y.txt"}));
}

TEST(LoadList, EmptyWithoutFlaggedFiles) {
    Project p = defaultsProject();
    EXPECT_TRUE(loadList(p).empty());
    // An absent projectFiles gives an empty list, just as a list with no flagged files does.
    p.projectFiles.reset();
    EXPECT_TRUE(loadList(p).empty());
}

// Each item is an entry without its flag character, every checked value starts at -1, and each
// copy flag is the entry's flag as a number.
TEST(SelectionRefresh, RebuildsEmptyListsFromTheProjectFiles) {
    Project p = defaultsProject();
    p.projectFiles = std::vector<std::string>{"0nuv-basic/source/snake.bas", "1nuv-basic/data/",
                                              "1nuv-basic/data/a.png"};
    std::vector<std::string> items;
    std::vector<int> checked, copyFlags;
    refreshSelectionLists(p, items, checked, copyFlags);
    EXPECT_EQ(items, (std::vector<std::string>{"nuv-basic/source/snake.bas", "nuv-basic/data/",
                                               "nuv-basic/data/a.png"}));
    EXPECT_EQ(checked, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(copyFlags, (std::vector<int>{0, 1, 1}));

    // Lists already in use are left alone.
    items = {"kept"};
    checked = {0};
    copyFlags = {0};
    refreshSelectionLists(p, items, checked, copyFlags);
    EXPECT_EQ(items, std::vector<std::string>{"kept"});

    // With both items and projectFiles empty, refreshing leaves the items empty.
    items.clear();
    p.projectFiles->clear();
    refreshSelectionLists(p, items, checked, copyFlags);
    EXPECT_TRUE(items.empty());
}

} // namespace
} // namespace tansy
