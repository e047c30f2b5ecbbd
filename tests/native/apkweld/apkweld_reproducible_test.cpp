// A build is reproducible: the same project, base APK and key give the same
// APK, byte for byte, on every run (the tests build twice and compare), and
// the signer's own output is the same every time with RSA and EC keys.
#include "apkweld_e2e_support.h"
#include "apkweld_sign_support.h"

#include "image/images.h"
#include "sign/apk_sign.h"
#include "sign/apk_verify.h"

using namespace apkweld_e2e;
using tansy::Project;
using tansy::ProjectApp;

namespace {

std::string builtTwice(Sandbox &box, const std::string &script, const std::string &apk,
                       std::string &second) {
    std::string first;
    for (std::string *out : {&first, &second}) {
        ToolRun run = runApkweld(script);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        *out = readText(box.home / apk);
        fs::remove(box.home / apk);
    }
    return first;
}

TEST(ApkweldReproducible, TheSameProjectBuildsToTheSameBytes) {
    Sandbox box;
    box.put("nuv-basic/source/game.bas", "INCLUDE lib.bas\r\nPRINT 1\r\n");
    box.put("nuv-basic/source/lib.bas", "FN.DEF f()\r\n");
    apkweld::Image icon;
    icon.width = icon.height = 64;
    icon.rgba.assign(64 * 64 * 4, 200);
    box.put("art/icon.png", apkweld::encodePng(icon));
    // Every setting that writes new content: icon, splash, encrypted
    // sources, the package rename in the code, values and the manifest.
    Project p = newProject("Same Game", "Same", "com.example.same", "nuv-basic/source/game.bas");
    p.projectFiles = std::vector<std::string>{"1nuv-basic/source/lib.bas"};
    p.app.setText(ProjectApp::iconPath, (box.home / "art/icon.png").string());
    p.app.setText(ProjectApp::splashImage, (box.home / "art/icon.png").string());
    p.app.setValue(ProjectApp::advancedSettings, 1);
    p.app.setValue(ProjectApp::encryptSources, 1);
    p.app.setValue(ProjectApp::autoStart, 1);
    const std::string script = box.writeScript(p);
    std::string second;
    const std::string first = builtTwice(box, script, "SameGame.apk", second);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two builds of one project differ";
}

TEST(ApkweldReproducible, TheSignerGivesTheSameBytesWithEveryKind) {
    using namespace apkweld_sign_test;
    const Bytes unsignedApk = unsignedBaseApk();
    for (KeyKind kind : {KeyKind::Rsa2048, KeyKind::Ec256}) {
        SCOPED_TRACE(kind == KeyKind::Ec256 ? "EC P-256" : "RSA 2048");
        Bytes a, b;
        std::string error;
        ASSERT_TRUE(apkweld::signApk(unsignedApk, testKey(kind).id, apkweld::SignOptions{24}, a, error))
            << error;
        ASSERT_TRUE(apkweld::signApk(unsignedApk, testKey(kind).id, apkweld::SignOptions{24}, b, error))
            << error;
        EXPECT_TRUE(a == b) << "two signatures of one APK differ";
        EXPECT_TRUE(apkweld::verifyApk(a).ok) << apkweld::verifyApk(a).message;
    }
}

} // namespace
