// Command lines the builder forms, for the host's tools and for the tools
// folder of a Windows installation.
#include "tools.h"

#include <gtest/gtest.h>

using namespace apkweld;

namespace {

TEST(ApkweldTools, WindowsQuotingRoundTripsTheCRuntimeRules) {
    struct Case {
        const char *arg, *quoted;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"C:\\Program Files\\Tansy\\tools\\apktool.jar", "\"C:\\Program Files\\Tansy\\tools\\apktool.jar\""},
        {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"C:\\no\\space\\", "C:\\no\\space\\"},
    };
    for (const auto &c : cases) EXPECT_EQ(quoteWindowsArgument(c.arg), c.quoted) << c.arg;
}

TEST(ApkweldTools, WindowsRunsTheJarsAndExesOfTheToolsFolder) {
    Toolbox t(Platform::Windows, "C:\\Program Files\\Tansy APK\\tools\\");
    struct Case {
        Command command;
        std::string line;
    } cases[] = {
        {t.decode("C:\\Tansy APK\\tools\\Basic.apk", "C:\\Temp\\20260101120000.apkweld\\decoded"),
         "java -jar \"C:\\Program Files\\Tansy APK\\tools\\apktool.jar\" d -f -o "
         "C:\\Temp\\20260101120000.apkweld\\decoded \"C:\\Tansy APK\\tools\\Basic.apk\""},
        {t.build("C:\\W\\decoded", "C:\\W\\unsigned.apk"),
         "java -jar \"C:\\Program Files\\Tansy APK\\tools\\apktool.jar\" b -o C:\\W\\unsigned.apk "
         "C:\\W\\decoded"},
        {t.align("C:\\W\\unsigned.apk", "C:\\W\\aligned.apk"),
         "\"C:\\Program Files\\Tansy APK\\tools\\zipalign.exe\" -f -p 4 C:\\W\\unsigned.apk "
         "C:\\W\\aligned.apk"},
        {t.signWithKeystore("C:\\W\\aligned.apk", "D:\\My Apps\\Game.apk.part", "D:\\keys\\my key.jks"),
         "java -jar \"C:\\Program Files\\Tansy APK\\tools\\apksigner.jar\" sign --ks "
         "\"D:\\keys\\my key.jks\" --ks-pass env:APKWELD_SIGN_PASSWORD --key-pass "
         "env:APKWELD_SIGN_PASSWORD --v1-signing-enabled true --v2-signing-enabled true "
         "--v3-signing-enabled true --v4-signing-enabled false --out \"D:\\My Apps\\Game.apk.part\" "
         "C:\\W\\aligned.apk"},
        {t.signWithKey("in.apk", "out.apk", "C:\\T\\key.pk8", "C:\\T\\cert.x509.pem"),
         "java -jar \"C:\\Program Files\\Tansy APK\\tools\\apksigner.jar\" sign --key C:\\T\\key.pk8 "
         "--cert C:\\T\\cert.x509.pem --v1-signing-enabled true --v2-signing-enabled true "
         "--v3-signing-enabled true --v4-signing-enabled false --out out.apk in.apk"},
        {t.verify("D:\\My Apps\\Game.apk.part"),
         "java -jar \"C:\\Program Files\\Tansy APK\\tools\\apksigner.jar\" verify -v "
         "\"D:\\My Apps\\Game.apk.part\""},
        {t.makeCertificate("C:\\W\\openssl.cnf", "C:\\W\\key.pem", "C:\\W\\cert.x509.pem"),
         "\"C:\\Program Files\\Tansy APK\\tools\\openssl.exe\" req -x509 -newkey rsa:2048 -nodes "
         "-days 10000 -config C:\\W\\openssl.cnf -keyout C:\\W\\key.pem -out C:\\W\\cert.x509.pem"},
        {t.makePk8("C:\\W\\key.pem", "C:\\W\\key.pk8"),
         "\"C:\\Program Files\\Tansy APK\\tools\\openssl.exe\" pkcs8 -topk8 -nocrypt -inform PEM "
         "-outform DER -in C:\\W\\key.pem -out C:\\W\\key.pk8"},
    };
    for (const auto &c : cases) EXPECT_EQ(windowsCommandLine(c.command), c.line);
}

TEST(ApkweldTools, NativeRunsTheHostToolsByName) {
    Toolbox t(Platform::Native, "/opt/tansy/tools/");
    Command d = t.decode("/b/Basic.apk", "/tmp/w/decoded");
    EXPECT_EQ(d.program, "apktool");
    EXPECT_EQ(d.args, (std::vector<std::string>{"d", "-f", "-o", "/tmp/w/decoded", "/b/Basic.apk"}));
    EXPECT_EQ(t.align("a", "b").program, "zipalign");
    Command s = t.signWithKeystore("in", "out", "/k/it's.jks");
    EXPECT_EQ(s.program, "apksigner");
    EXPECT_EQ(displayCommandLine(s, Platform::Native).substr(0, 38),
              "apksigner sign --ks '/k/it'\\''s.jks' -");
    // The password itself never appears among the arguments.
    for (const auto &a : s.args) EXPECT_EQ(a.find("secret"), std::string::npos);
}

} // namespace
