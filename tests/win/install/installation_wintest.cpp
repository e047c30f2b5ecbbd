// A complete installation under Wine (assembled by ./dev test into the folder
// named by TANSY_INSTALL_DIR): its console tools are bridges to the host's
// programs. These tests go through the same batch runner as the program.
#include "device/command_runner.h"
#include "win/device_win_support.h"
#include "project/build_run.h"
#include "project/build_script.h"
#include "project/project.h"
#include "config/install_layout.h"
#include "platform/files.h"
#include "net/java_probe.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace tansy {
namespace {

using wintest::envValue;
using wintest::fileExists;
using wintest::ScratchFolder;
using wintest::winPath;

// The installation folder with a trailing backslash; empty when the test
// run did not assemble one.
std::string installFolder() {
    std::string dir = envValue("TANSY_INSTALL_DIR");
    if (dir.empty()) return dir;
    std::string p = winPath(dir);
    if (p.back() != '\\') p += '\\';
    return p;
}

class Installation : public ::testing::Test {
  protected:
    void SetUp() override {
        install_ = installFolder();
        ASSERT_FALSE(install_.empty())
            << "TANSY_INSTALL_DIR is not set: run these tests through ./dev test";
        tools_ = install_ + "tools\\";
        ASSERT_TRUE(fileExists(tools_ + "adb.exe")) << tools_;
        // As the program does at start: its tools first on PATH.
        std::string path = envValue("PATH");
        if (path.rfind(install_ + "tools;", 0) != 0)
            SetEnvironmentVariableA("PATH", (install_ + "tools;" + path).c_str());
    }
    std::string install_, tools_;
};

// What the program needs, and none of the placeholders of earlier trees;
// apktool.jar, the optional apktool route, is a runnable jar.
TEST_F(Installation, HoldsWhatTheProgramNeedsAndNoPlaceholder) {
    for (const std::string& file : installationFiles()) EXPECT_TRUE(fileExists(install_ + file)) << file;
    for (const char* gone : {"signapk.bat", "signapk.jar", "jli.dll", "ssleay32.dll", "libeay32.dll",
                             "pemcleave.exe", "openssl.exe", "zipalign.exe", "convert.exe",
                             "apktool.bat", "AdbWinApi.dll", "AdbWinUsbApi.dll"})
        EXPECT_FALSE(fileExists(tools_ + gone)) << gone;
    const std::string jar = wintest::readFile(tools_ + "apktool.jar");
    EXPECT_GT(jar.size(), 1000000u) << "Debian's launcher jar (259 bytes) has no Main-Class";
}

TEST_F(Installation, HoldsTheLicenceAndTheThirdPartyNotices) {
    for (const char* f : {"LICENSE", "THIRD-PARTY-NOTICES.md"}) {
        EXPECT_TRUE(fileExists(install_ + f)) << f;
        // The same text as the repository's.
        std::string shipped = wintest::readFile(install_ + f);
        std::string source = wintest::readFile(winPath(std::string(TANSY_SOURCE_DIR) + "/" + f));
        ASSERT_FALSE(source.empty()) << f;
        EXPECT_EQ(shipped, source) << f;
    }
}

TEST_F(Installation, JavaOnThePathIsJudgedPresent) {
    std::string out = runCaptured(CommandLine("java -version"), "");
    EXPECT_EQ(judgeJavaOutput(out).verdict, JavaVerdict::Usable) << out;
}

// apkweld.exe of the installation makes a keystore keytool reads, and tests
// one keytool made, with the password in the environment only.
TEST_F(Installation, ApkweldMakesAndTestsKeystoresWithoutJava) {
    ScratchFolder folder("keystores");
    SetEnvironmentVariableA("APKWELD_KEYSTORE_PASSWORD", "secret12");
    const CommandRun made = runCommand(
        CommandLine("apkweld keystore create ").quoted("my key.p12")
            .fixed(" --alias tansy --dname \"CN=Bridge Test, O=Tansy\""),
        folder.path());
    EXPECT_EQ(made.exitCode, 0) << made.output;
    const std::string keystore = folder.path() + "my key.p12";
    ASSERT_TRUE(fileExists(keystore)) << made.output;
    std::string listing = runCaptured(
        CommandLine("keytool -list -v -keystore ").quoted(keystore).fixed(" -storepass secret12"),
        folder.path());
    EXPECT_NE(listing.find("PrivateKeyEntry"), std::string::npos) << listing;
    EXPECT_NE(listing.find("CN=Bridge Test"), std::string::npos) << listing;
    runCaptured(CommandLine("keytool -genkeypair -keyalg RSA -storetype JKS -alias old "
                            "-storepass secret12 -keypass secret12 -dname CN=Old -keystore old.jks"),
                folder.path());
    const struct {
        const char* file;
        const char* alias;
        const char* password;
        int exitCode;
    } cases[] = {{"my key.p12", "tansy", "secret12", 0}, {"old.jks", "old", "secret12", 0},
                 {"old.jks", "old", "wrong123", 5},      {"old.jks", "new", "secret12", 6},
                 {"gone.jks", "old", "secret12", 3}};
    for (const auto& c : cases) {
        SetEnvironmentVariableA("APKWELD_KEYSTORE_PASSWORD", c.password);
        const CommandRun test = runCommand(CommandLine("apkweld keystore test ")
                                               .quoted(c.file)
                                               .fixed(" --alias ")
                                               .quoted(c.alias),
                                           folder.path());
        EXPECT_EQ(test.exitCode, c.exitCode) << c.file << " " << c.alias << ": " << test.output;
    }
    SetEnvironmentVariableA("APKWELD_KEYSTORE_PASSWORD", nullptr);
}

TEST_F(Installation, AdbAnswersFromTheDemoDevice) {
    std::string out = runCaptured(CommandLine("adb shell cat /system/build.prop"), tools_);
    EXPECT_NE(out.find("ro.product.brand=Acme"), std::string::npos) << out;
}

// The same path as the program's build run: our script writer, then
// "apkweld" with the script through the batch runner, in TEMP.
TEST_F(Installation, ApkweldThroughTheBridgeProducesAVerifiedApk) {
    ScratchFolder home("apkweld home");
    CreateDirectoryA((home.path() + "nuv-basic").c_str(), nullptr);
    CreateDirectoryA((home.path() + "nuv-basic\\source").c_str(), nullptr);
    const std::string program = "PRINT \"Hello from Wine\"\r\n";
    HANDLE f = CreateFileA((home.path() + "nuv-basic\\source\\hello.bas").c_str(), GENERIC_WRITE,
                           0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, program.data(), static_cast<DWORD>(program.size()), &written, nullptr);
    CloseHandle(f);

    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "Libby's Game");
    p.app.setText(ProjectApp::appFolder, "LibbysGame");
    p.app.setText(ProjectApp::packageName, "com.nuv.libbysgame");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/hello.bas");
    p.app.setText(ProjectApp::versionName, "1.0");
    p.app.setText(ProjectApp::versionCode, "1");
    p.app.setValue(ProjectApp::splashDisplay, 0);
    const std::string script = home.path() + "LibbysGame.xml";
    std::string temp = envValue("TEMP");
    ASSERT_TRUE(writeBuildScript(p, {home.path(), install_, temp}, script));

    std::string out = runCaptured(apkweldCommand(script), "");
    EXPECT_NE(out.find(" correctly produced"), std::string::npos) << out;
    const std::string apk = home.path() + "LibbysGame.apk";
    ASSERT_TRUE(fileExists(apk)) << out;

    // apksigner is not one of the program's tools: the same bridge reaches it.
    ASSERT_TRUE(CopyFileA((tools_ + "adb.exe").c_str(), (home.path() + "apksigner.exe").c_str(),
                          FALSE));
    std::string verify = runCaptured(
        CommandLine("apksigner.exe verify -v ").quoted(apk), home.path());
    EXPECT_NE(verify.find("Verified using v2 scheme (APK Signature Scheme v2): true"),
              std::string::npos)
        << verify;
}

// The apktool route really runs from the installation: java -jar
// tools\\apktool.jar, with the machine's Java (here the bridge java.exe of the
// prefix's Windows folder).
TEST_F(Installation, TheApktoolRouteRunsFromTheInstallation) {
    ScratchFolder home("apktool route");
    CreateDirectoryA((home.path() + "nuv-basic").c_str(), nullptr);
    CreateDirectoryA((home.path() + "nuv-basic\\source").c_str(), nullptr);
    ASSERT_TRUE(files::writeWholeFile(home.path() + "nuv-basic\\source\\hello.bas", "PRINT 1\r\n"));
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "Route");
    p.app.setText(ProjectApp::appFolder, "Route");
    p.app.setText(ProjectApp::packageName, "com.nuv.route");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/hello.bas");
    p.app.setText(ProjectApp::versionName, "1.0");
    p.app.setText(ProjectApp::versionCode, "1");
    p.app.setValue(ProjectApp::splashDisplay, 0);
    const std::string script = home.path() + "Route.xml";
    ASSERT_TRUE(writeBuildScript(p, {home.path(), install_, envValue("TEMP")}, script));
    const std::string out =
        runCaptured(CommandLine("apkweld -v --engine apktool ").quoted(script), "");
    EXPECT_NE(out.find("Route.apk correctly produced"), std::string::npos) << out;
    EXPECT_EQ(out.find("no main manifest attribute"), std::string::npos) << out;
    EXPECT_NE(out.find("apktool.jar"), std::string::npos) << out;
    EXPECT_TRUE(fileExists(home.path() + "Route.apk")) << out;
}

TEST_F(Installation, AMissingHostProgramGivesAClearErrorAndNoHang) {
    ScratchFolder folder("missing");
    // The bridge under the name of a program the host does not have.
    ASSERT_TRUE(CopyFileA((tools_ + "adb.exe").c_str(),
                          (folder.path() + "tansy-no-such-tool.exe").c_str(), FALSE));
    std::string out = runCaptured(CommandLine("tansy-no-such-tool.exe --version"), folder.path());
    EXPECT_NE(out.find("tansy-no-such-tool: the host program tansy-no-such-tool is not installed"),
              std::string::npos)
        << out;
}

} // namespace
} // namespace tansy
