// tansyapk end to end: a project saved as the program saves it becomes an
// APK that apksigner verifies, with what aapt reads in it. Each build takes
// several seconds, so there are two, each checking a lot.
#include "project/names.h"
#include "project/project_file.h"
#include "../project/scratch_home.h"
#include "base/process.h"
#include "bundle/bundle_sign.h"
#include "base/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace tansy {
namespace {

namespace fs = std::filesystem;
using projecttest::ScratchHome;

// Runs a program with no extra environment and returns its output; the exit code is handed back
// only when rc is given, and a program that cannot be started fails the test.
std::string tool(const std::string& program, const std::vector<std::string>& args,
                 int* rc = nullptr) {
    const apkweld::ProcessResult r = apkweld::runProcess({program, args}, {}, {});
    EXPECT_TRUE(r.started) << program;
    if (rc) *rc = r.exitCode;
    return r.output;
}

// tansyapk with TEMP in the scratch folder; output and error together,
// error alone in the file "err".
struct CliRun {
    // Stays -1 unless the run reports an exit code.
    int exitCode = -1;
    std::string out, err;
};
// Runs tansyapk through /bin/sh so that the shell, not the process runner, sends standard error to
// the file named by ERR; the tansyapk path becomes $0 and the arguments $@. TEMP points into the
// scratch home, and the folder is made first.
CliRun tansyapk(const ScratchHome& home, const std::vector<std::string>& args,
             const apkweld::ExtraEnvironment& env = {}) {
    fs::create_directories(home.path("temp"));
    apkweld::ExtraEnvironment all{{"TEMP", home.path("temp")}};
    all.insert(all.end(), env.begin(), env.end());
    std::vector<std::string> shellArgs{"-c", "\"$0\" \"$@\" 2>\"$ERR\""};
    shellArgs.push_back(std::string(TANSY_BINARY_DIR) + "/tansyapk");
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    all.push_back({"ERR", home.path("err")});
    const apkweld::ProcessResult r = apkweld::runProcess({"/bin/sh", shellArgs}, all, {});
    return {r.exitCode, r.output, home.read("err")};
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Requires apksigner to exit with 0 and to report the v2 scheme as verified, then returns the
// first signer's DN, or an empty string when that line is missing, so a wrong key shows up as a
// plain mismatch.
std::string verify(const std::string& apk) {
    int rc = -1;
    const std::string out = tool("apksigner", {"verify", "-v", "--print-certs", apk}, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_TRUE(has(out, "Verified using v2 scheme (APK Signature Scheme v2): true")) << out;
    std::smatch m;
    return std::regex_search(out, m, std::regex("Signer #1 certificate DN: ([^\n]*)")) ? m[1].str()
                                                                                       : "";
}

// The same game project for every build. Of the two file entries, the one starting with 1 is later
// moved by --move-resources while the one starting with 0 is not.
Project gameProject() {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "Snake Game");
    p.app.setText(ProjectApp::appFolder, "Snake");
    p.app.setText(ProjectApp::packageName, "com.nuv.snakegame");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/snake.bas");
    p.app.setText(ProjectApp::versionName, "2.5");
    p.app.setText(ProjectApp::versionCode, "25");
    p.app.setValue(ProjectApp::permission(1), 1); // INTERNET
    p.app.setValue(ProjectApp::permission(6), 1); // VIBRATE
    p.console.setText(ProjectConsole::consoleTitle, "Snake Game");
    p.console.setText(ProjectConsole::inputPrompt, "Snake Game");
    p.projectFiles =
        std::vector<std::string>{"1nuv-basic/data/levels/one.txt", "0nuv-basic/source/lib.bas"};
    return p;
}

// Builds with the default key and checks the APK, its badging and what the build leaves behind.
TEST(TansyapkEndToEnd, SavedProjectBecomesAVerifiedApk) {
    ScratchHome home;
    home.write("nuv-basic/source/snake.bas", "INCLUDE lib.bas\r\nPRINT \"Snake\"\r\n");
    home.write("nuv-basic/source/lib.bas", "PRINT 1\r\n");
    home.write("nuv-basic/data/levels/one.txt", "level one");
    // The tools of the build tree, with a default key of this test's own.
    const std::string tools = home.path("tools");
    // The tools are copied into the scratch home, so the default key made beside apkweld lands
    // there and not in the build tree.
    fs::create_directories(tools);
    fs::copy_file(std::string(TANSY_BINARY_DIR) + "/tools/apkweld", tools + "/apkweld");
    fs::copy_file(std::string(TANSY_BINARY_DIR) + "/tools/Basic.apk", tools + "/Basic.apk");
    ASSERT_TRUE(saveProject(gameProject(), home.path("Snake Game.nuv")));
    const std::string saved = home.read("Snake Game.nuv");

    // Not on a terminal: quiet, and the move question takes the answer that
    // changes no file.
    const CliRun run = tansyapk(home, {"build", home.path("Snake Game.nuv"), "--tools", tools});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The APK name is the app name "Snake Game" without its blank, written beside the project and
    // printed as the only line.
    EXPECT_EQ(run.out, home.path("SnakeGame.apk") + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(verify(home.path("SnakeGame.apk")), "CN=Tansy APK");
    const std::string badging = tool("aapt", {"dump", "badging", home.path("SnakeGame.apk")});
    EXPECT_TRUE(
        has(badging, "package: name='com.nuv.snakegame' versionCode='25' versionName='2.5'"))
        << badging;
    EXPECT_TRUE(has(badging, "application-label:'Snake Game'")) << badging;
    // WRITE_EXTERNAL_STORAGE is expected although only permissions 1 and 6 were set on the
    // project.
    for (const char* permission : {"android.permission.WRITE_EXTERNAL_STORAGE",
                                   "android.permission.INTERNET", "android.permission.VIBRATE"})
        EXPECT_TRUE(has(badging, std::string("uses-permission: name='") + permission + "'"))
            << permission;
    EXPECT_FALSE(has(badging, "android.permission.CAMERA"));
    // Compared byte for byte with the saved file, so any rewrite of the project fails here.
    EXPECT_EQ(home.read("Snake Game.nuv"), saved) << "the project file is left as it was";
    EXPECT_TRUE(home.exists("nuv-basic/data/levels/one.txt"));
    EXPECT_TRUE(home.exists("SnakeGame.xml"));
    EXPECT_TRUE(home.exists("nuv-basic/data/splash.jpg")) << "the default splash picture";
    EXPECT_TRUE(fs::exists(tools + "/key.pk8")) << "the default key, made in the tools folder";
    // The temp folder was created empty by the runner, so anything found in it was left by the
    // build.
    EXPECT_TRUE(fs::is_empty(home.path("temp"))) << "nothing left in TEMP after a success";
}

// --aab: the App Bundle beside the APK, both paths on standard output, and
// the readiness report on standard error (what Play refuses is no failure
// of the build: the base targets API 29).
TEST(TansyapkEndToEnd, AabWritesTheBundleBesideTheApkWithItsReport) {
    // Same setup as the first build, except that snake.bas has no INCLUDE.
    ScratchHome home;
    home.write("nuv-basic/source/snake.bas", "PRINT \"Snake\"\r\n");
    home.write("nuv-basic/source/lib.bas", "PRINT 1\r\n");
    home.write("nuv-basic/data/levels/one.txt", "level one");
    const std::string tools = home.path("tools");
    fs::create_directories(tools);
    fs::copy_file(std::string(TANSY_BINARY_DIR) + "/tools/apkweld", tools + "/apkweld");
    fs::copy_file(std::string(TANSY_BINARY_DIR) + "/tools/Basic.apk", tools + "/Basic.apk");
    ASSERT_TRUE(saveProject(gameProject(), home.path("Snake Game.nuv")));
    const CliRun run =
        tansyapk(home, {"build", home.path("Snake Game.nuv"), "--tools", tools, "--aab"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Both paths are printed, the APK's first, each on its own line.
    EXPECT_EQ(run.out, home.path("SnakeGame.apk") + "\n" + home.path("SnakeGame.aab") + "\n");
    EXPECT_EQ(verify(home.path("SnakeGame.apk")), "CN=Tansy APK");
    apkweld::Bytes bundle;
    ASSERT_TRUE(apkweld::readFile(home.path("SnakeGame.aab"), bundle));
    std::string signer, error;
    // verifyBundle fills signer with the bundle's signer, which must be the same default key as
    // the APK's.
    EXPECT_TRUE(apkweld::aab::verifyBundle(bundle, signer, error)) << error;
    EXPECT_EQ(signer, "CN=Tansy APK");
    EXPECT_TRUE(has(run.err, "Google Play readiness of " + home.path("SnakeGame.aab"))) << run.err;
    EXPECT_TRUE(has(run.err, "App Bundle of com.nuv.snakegame: target SDK 29")) << run.err;
    // This Play refusal is only reported: the exit code was already checked to be 0.
    EXPECT_TRUE(has(run.err, "Refused: The app targets API level 29")) << run.err;
    EXPECT_TRUE(fs::is_empty(home.path("temp"))) << "nothing left in TEMP after a success";
}

// Signs with a keystore of the test's own and moves the copied files into the app folder.
TEST(TansyapkEndToEnd, MovesResourcesAndSignsWithTheKeystoreFromTheEnvironment) {
    ScratchHome home;
    home.write("nuv-basic/source/snake.bas", "PRINT \"Snake\"\r\n");
    home.write("nuv-basic/source/lib.bas", "PRINT 1\r\n");
    home.write("nuv-basic/data/levels/one.txt", "level one");
    int rc = -1;
    // The password holds a $, so the build succeeding with this keystore shows the value from the
    // environment arrived unchanged.
    const std::string out =
        tool("keytool",
             {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048", "-keystore", home.path("my.jks"),
              "-alias", "me", "-storepass", "k3y_$pass", "-keypass", "k3y_$pass", "-validity",
              "10000", "-dname", "CN=Snake Owner, C=CH"},
             &rc);
    ASSERT_EQ(rc, 0) << out;
    Project p = gameProject();
    p.app.setText(ProjectApp::keystorePath, home.path("my.jks"));
    // The password field of the file must come through the build as it
    // was, whatever the environment gives.
    p.app.setText(ProjectApp::keystorePassword, "old password");
    ASSERT_TRUE(saveProject(p, home.path("Snake.nuv")));
    const std::string saved = home.read("Snake.nuv");
    // The raw bytes of the password field are cut out of the saved file through the layout's
    // offsets, so they can be compared with the rewritten file without decoding.
    const auto layout = projectFileLayout(saved);
    ASSERT_TRUE(layout);
    const std::string field = saved.substr(layout->appOffset + ProjectApp::keystorePassword.offset,
                                           ProjectApp::keystorePassword.width);

    // --password-env names the variable that holds the keystore password, and --verbose makes the
    // steps show on standard error.
    const CliRun run = tansyapk(home,
                             {"build", home.path("Snake.nuv"), "--move-resources", "--password-env",
                              "SNAKE_KEY", "--verbose"},
                             {{"SNAKE_KEY", "k3y_$pass"}});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(has(run.err, "tansyapk: moving the local resources")) << run.err;
    EXPECT_TRUE(has(run.err, "tansyapk: running apkweld\n> apkweld \"")) << run.err;
    // Verbose output echoes the apkweld command line, yet the password must not appear in it.
    EXPECT_FALSE(has(run.err, "k3y_$pass")) << "the password is never shown";
    EXPECT_EQ(verify(home.path("SnakeGame.apk")), "CN=Snake Owner, C=CH");

    // The entry flagged 1 moved from nuv-basic/data to the app folder Snake; the entry flagged 0
    // stayed.
    EXPECT_TRUE(home.exists("Snake/data/levels/one.txt"));
    EXPECT_FALSE(home.exists("nuv-basic/data/levels/one.txt"));
    EXPECT_TRUE(home.exists("nuv-basic/source/lib.bas")) << "sources never move";
    const std::string rewritten = home.read("Snake.nuv");
    Project loaded;
    ASSERT_TRUE(readProjectFileBytes(rewritten, loaded));
    // The file list is rewritten with the new path, and each entry keeps its leading flag.
    EXPECT_EQ(*loaded.projectFiles, (std::vector<std::string>{"1Snake/data/levels/one.txt",
                                                              "0nuv-basic/source/lib.bas"}));
    const auto newLayout = projectFileLayout(rewritten);
    ASSERT_TRUE(newLayout);
    // Only the file list changed: the stored password field is byte for byte the one saved before
    // the build.
    EXPECT_EQ(rewritten.substr(newLayout->appOffset + ProjectApp::keystorePassword.offset,
                               ProjectApp::keystorePassword.width),
              field)
        << "the password field as it was; the one from the environment is not stored";
    EXPECT_FALSE(home.exists("SnakeGame.nuv")) << "the file named is the one rewritten";
}

} // namespace
} // namespace tansy
