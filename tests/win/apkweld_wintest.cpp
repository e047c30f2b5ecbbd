// apkweld's Windows side under Wine: the process helper, the native back end
// (zlib and libgcrypt's DLLs) on the base APK, and the Windows build of the
// tool itself on a bad script (the tools of an installation are not needed
// before the script has been read) and on the test base APK, which it builds
// natively, without Java.
#include "sign/apk_sign.h"
#include "sign/apk_verify.h"
#include "keys/keystore.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/process.h"
#include "apktool/tools.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace apkweld;

namespace {

TEST(ApkweldWin, RunsAProgramAndCapturesItsOutput) {
    // The ampersand sits right after "hello" so that cmd echoes no trailing space and the captured
    // text is exactly "hello\r\n", while "exit 3" makes the child's exit code come back through
    // exitCode.
    ProcessResult r = runProcess({"cmd.exe", {"/c", "echo hello& exit 3"}}, {}, {});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, "hello\r\n");
    // A program that cannot be found is reported through started being false, not through an exit
    // code.
    EXPECT_FALSE(runProcess({"no-such-tool-here.exe", {}}, {}, {}).started);
}

// The second argument of runProcess adds variables to the child's environment, and the third
// receives the output piece by piece as it arrives. Joined together, those pieces must equal the
// collected output.
TEST(ApkweldWin, ExtraEnvironmentReachesOnlyTheChild) {
    std::string streamed;
    const char* const name = "APKWELD_TEST_SECRET";
    // The brackets show that the value "pa ss" reaches the child whole, with its space and no
    // padding.
    ProcessResult r = runProcess({"cmd.exe", {"/c", "echo [%APKWELD_TEST_SECRET%]"}},
                                 {{name, "pa ss"}},
                                 [&](const std::string& piece) { streamed += piece; });
    EXPECT_EQ(r.output, "[pa ss]\r\n");
    EXPECT_EQ(streamed, r.output);
    // A zero from GetEnvironmentVariableA means the variable is absent here, so the extra variable
    // never entered this process's own environment.
    EXPECT_EQ(GetEnvironmentVariableA(name, nullptr, 0), 0u);
}

// replaceFile moves the ".part" file over an existing target: the target ends with the new text
// and the source name no longer exists.
TEST(ApkweldWin, ReplaceFileOverwritesInOneStep) {
    fs::path dir = temporaryFolder() / "apkweld_replace_test";
    fs::create_directories(dir);
    writeFile(dir / "Game.apk", "previous");
    writeFile(dir / "Game.apk.part", "new");
    EXPECT_TRUE(replaceFile(dir / "Game.apk.part", dir / "Game.apk"));
    std::string text;
    readFile(dir / "Game.apk", text);
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(fs::exists(dir / "Game.apk.part"));
    fs::remove_all(dir);
}

// The second line of the script opens a copy_file tag and never closes it, so the script cannot be
// parsed as XML. The tool must exit with 1, its second output line must name the failed step, and
// its third line must begin with the parser's complaint.
TEST(ApkweldWin, ToolReportsABadScriptInThreeParts) {
    fs::path dir = temporaryFolder() / "apkweld_tool_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "temp");
    writeFile(dir / "Bad.xml",
              "<use_base_apk source=\"a\" target=\"b.apk\">\r\n<copy_file source=\"x\" <\r\n");
    // TEMP is changed in this process just before the start and set back right after, so the
    // tool's working folder appears in a folder the test can count.
    SetEnvironmentVariableW(L"TEMP", (dir / "temp").wstring().c_str());
    ProcessResult r =
        runProcess({"programs\\apkweld\\apkweld.exe", {(dir / "Bad.xml").string()}}, {}, {});
    // Puts TEMP back to the temporary folder that the other tests use.
    SetEnvironmentVariableW(L"TEMP", temporaryFolder().wstring().c_str());
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 1);
    // a is the end of the first line and b the end of the second line. The checks cover the second
    // line and the start of the third.
    size_t a = r.output.find('\n'), b = r.output.find('\n', a + 1);
    ASSERT_NE(b, std::string::npos) << r.output;
    // Console text mode: lines end with CR LF on Windows.
    EXPECT_EQ(r.output.substr(a + 1, b - a - 1), "Step failed: reading the build script\r");
    // 35 is the length of "The build script is not valid XML: ", so only that prefix is compared
    // and the parser's own message after it is left free.
    EXPECT_EQ(r.output.compare(b + 1, 35, "The build script is not valid XML: "), 0) << r.output;
    // The tool must leave exactly one entry ending in ".apkweld" in the temporary folder.
    int folders = 0;
    for (const auto& e : fs::directory_iterator(dir / "temp"))
        folders += e.path().extension() == ".apkweld";
    EXPECT_EQ(folders, 1);
    fs::remove_all(dir);
}

// The Windows build carries out a script itself, with the native engine:
// no Java, no other tool, nothing on PATH. The test base APK of this build
// tree (tools\Basic.apk) becomes a signed app.
TEST(ApkweldWin, BuildsNativelyWithoutJava) {
    const fs::path dir = temporaryFolder() / "apkweld_native_test";
    fs::remove_all(dir);
    // The "empty" folder later becomes the whole PATH of the tool, so no program can be found
    // through PATH.
    for (const char *sub : {"temp", "tools", "home/nuv-basic/source", "empty"})
        fs::create_directories(dir / sub);
    writeFile(dir / "home/nuv-basic/source/x.bas", "PRINT 1\r\n");
    // The user's settings folder, where the default key belongs (the wizard
    // names it to apkweld).
    const fs::path keys = dir / "settings" / "TansyAPK";
    // The path is relative to the current directory, so the test must run from the build tree that
    // holds tools\Basic.apk.
    const fs::path base = fs::absolute("tools\\Basic.apk");
    ASSERT_TRUE(fs::exists(base)) << base.string();
    // The local folder ends with a backslash, and the target Wine.apk is written into it. In
    // between, the script deletes the assets, copies x.bas in, renames the app, adds a permission
    // and changes the package name.
    writeFile(dir / "home/Wine.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<set_local_folder path=\"" +
                  (dir / "home").string() + "\\\" />\r\n<use_base_apk source=\"" + base.string() +
                  "\" target=\"Wine.apk\">\r\n"
                  "<delete_folder source=\"assets\" />\r\n"
                  "<copy_file source=\"nuv-basic/source/x.bas\" target=\"assets/Wine/source/x.bas\" />\r\n"
                  "<modify_xml_values type=\"string\"><set_xml_value name=\"app_name\" value=\"Wine Game\" "
                  "/></modify_xml_values>\r\n"
                  "<modify_manifest><add_permission name=\"CAMERA\" /></modify_manifest>\r\n"
                  "<change_package old=\"com.nuv.basic\" new=\"com.nuv.winegame\" />\r\n"
                  "</use_base_apk>\r\n");
    // The child gets its own TEMP, tools folder and key folder, and a PATH that holds only the
    // empty folder.
    ProcessResult r = runProcess({"programs\\apkweld\\apkweld.exe", {(dir / "home/Wine.xml").string()}},
                                 {{"TEMP", (dir / "temp").string()},
                                  {"APKWELD_TOOLS_FOLDER", (dir / "tools").string()},
                                  {"APKWELD_DEFAULT_KEY_FOLDER", keys.string()},
                                  {"PATH", (dir / "empty").string()}},
                                 {});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Wine.apk correctly produced\r\n"), std::string::npos) << r.output;
    std::string apk;
    ASSERT_TRUE(readFile(dir / "home/Wine.apk", apk));
    EXPECT_NE(apk.find("assets/Wine/source/x.bas"), std::string::npos);
    // Finding the name META-INF/CERT.RSA among the APK's bytes shows that a signature entry was
    // written.
    EXPECT_NE(apk.find("META-INF/CERT.RSA"), std::string::npos) << "signed";
    EXPECT_TRUE(fs::exists(keys / "key.pk8")) << "the default key, made in the settings folder";
    EXPECT_TRUE(fs::is_empty(dir / "tools")) << "never in the installation";
    fs::remove_all(dir);
}

// Runs the same path inside this process: make a key and read it back, align the base APK, sign it
// with SignOptions{14}, and verify the result. The test then corrupts the APK to see verification
// fail.
TEST(ApkweldWin, AlignsSignsAndVerifiesTheBaseApk) {
    const fs::path dir = temporaryFolder() / "apkweld_sign_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(makeDefaultKey(dir / "cert.x509.pem", dir / "key.pk8", error)) << error;
    SigningIdentity id;
    const KeystoreResult key = readDefaultKey(dir / "cert.x509.pem", dir / "key.pk8", id);
    ASSERT_TRUE(key) << key.message;
    Bytes base, aligned, signedApk;
    ASSERT_TRUE(readFile("tools\\Basic.apk", base));
    const ZipResult laid = alignApk(base, aligned);
    ASSERT_TRUE(laid) << laid.message;
    ASSERT_TRUE(signApk(aligned, id, SignOptions{14}, signedApk, error)) << error;
    const VerifyResult verified = verifyApk(signedApk);
    EXPECT_TRUE(verified) << verified.message;
    EXPECT_EQ(verified.signer, "CN=Tansy APK");
    // Flips the lowest bit of the middle byte; this single bit must be enough to make verification
    // fail.
    signedApk[signedApk.size() / 2] ^= 1;
    EXPECT_FALSE(verifyApk(signedApk));
    fs::remove_all(dir);
}

} // namespace
