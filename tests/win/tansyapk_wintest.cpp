// The Windows console program tansyapk.com under Wine: what it reads of a
// project saved by the program, including the keystore password protected
// for the current user, and its failures' exit codes. The builds themselves
// are tested natively, where the tools run without the bridges.
#include "project/project_file.h"
#include "base/paths.h"
#include "base/process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

namespace tansy {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path root;
    Folder() {
        char buffer[MAX_PATH];
        const DWORD n = GetTempPathA(MAX_PATH, buffer);
        root = fs::path(std::string(buffer, n)) / "tansyapk_wintest";
        fs::remove_all(root);
        fs::create_directories(root / "nuv-basic" / "source");
        fs::create_directories(root / "emptytools");
        apkweld::writeFile(root / "nuv-basic" / "source" / "snake.bas", "PRINT 1\r\n");
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string path(const std::string& name) const { return (root / name).string(); }
};

Project snake() {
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

apkweld::ProcessResult tansyapk(const std::vector<std::string>& args) {
    // The tests run in the build folder, where the program is built.
    apkweld::ProcessResult r = apkweld::runProcess({"tansyapk.com", args}, {}, {});
    EXPECT_TRUE(r.started) << "tansyapk.com missing in the build folder";
    return r;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(TansyapkWin, ShowsAndScriptsAProjectSavedByTheProgram) {
    Folder f;
    ASSERT_TRUE(saveProject(snake(), f.path("Snake.nuv")));
    apkweld::ProcessResult r = tansyapk({"show", f.path("Snake.nuv"), "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "\"appName\": \"Snake\"")) << r.output;
    EXPECT_TRUE(has(r.output, "\"certificate\": \"default\"")) << r.output;

    r = tansyapk({"script", f.path("Snake.nuv"), "--tools", f.path("emptytools")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, f.path("Snake.xml"))) << r.output;
    std::string script;
    ASSERT_TRUE(apkweld::readFile(f.root / "Snake.xml", script));
    EXPECT_TRUE(has(script, f.path("emptytools") + "\\Basic.apk")) << script;

    r = tansyapk({"show", f.path("Missing.nuv")});
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_TRUE(has(r.output, "tansyapk: no project file at ")) << r.output;
}

// Without the variable, the password protected in the project file for this
// user is taken: the build goes past the password to the (missing) tools.
TEST(TansyapkWin, ProtectedPasswordOfTheProjectFileIsUsed) {
    Folder f;
    Project p = snake();
    apkweld::writeFile(f.root / "my.jks", "keystore");
    p.app.setText(ProjectApp::keystorePath, f.path("my.jks"));
    ASSERT_TRUE(saveProject(p, f.path("NoPassword.nuv")));
    p.app.setText(ProjectApp::keystorePassword, "s3cret_$#");
    ASSERT_TRUE(saveProject(p, f.path("Protected.nuv")));

    apkweld::ProcessResult r =
        tansyapk({"build", f.path("NoPassword.nuv"), "--tools", f.path("emptytools")});
    EXPECT_EQ(r.exitCode, 6) << r.output;
    EXPECT_TRUE(has(r.output, "APKWELD_KEYSTORE_PASSWORD")) << r.output;
    r = tansyapk({"build", f.path("Protected.nuv"), "--tools", f.path("emptytools")});
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_TRUE(has(r.output, "has no apkweld.exe")) << r.output;
}

} // namespace
} // namespace tansy
