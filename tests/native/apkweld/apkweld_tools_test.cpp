// Command lines the builder forms for apktool, the host's and the one in the
// tools folder of a Windows installation.
#include "apktool/tools.h"
#include "base/command_line.h"

#include <gtest/gtest.h>

using namespace apkweld;

namespace {

// Checks how Toolbox turns decode and build requests into a Command and how each platform renders
// it. On Windows, java runs the apktool jar joined directly onto the given tools folder, with
// arguments quoted by C runtime rules. Natively, apktool is run by name and displayed with shell
// quoting.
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
    // An argument with no space or quote stays bare, even if it ends in a backslash, and an empty
    // one becomes a quoted pair. Inside quotes, a trailing backslash is doubled so it cannot
    // escape the closing quote, and backslashes before an inner quote are doubled before that
    // quote is escaped.
    for (const auto &c : cases) EXPECT_EQ(quoteWindowsArgument(c.arg), c.quoted) << c.arg;
}

TEST(ApkweldTools, WindowsRunsTheApktoolJarOfTheToolsFolder) {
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
    };
    for (const auto &c : cases) EXPECT_EQ(windowsCommandLine(c.command), c.line);
}

TEST(ApkweldTools, NativeRunsTheHostToolsByName) {
    Toolbox t(Platform::Native, "/opt/tansy/tools/");
    Command d = t.decode("/b/Basic.apk", "/tmp/w/decoded");
    EXPECT_EQ(d.program, "apktool");
    EXPECT_EQ(d.args, (std::vector<std::string>{"d", "-f", "-o", "/tmp/w/decoded", "/b/Basic.apk"}));
    Command b = t.build("/tmp/w/my app", "/tmp/w/unsigned.apk");
    EXPECT_EQ(b.program, "apktool");
    // The space in the source folder is why the display form single-quotes only that argument.
    EXPECT_EQ(displayCommandLine(b, Platform::Native),
              "apktool b -o /tmp/w/unsigned.apk '/tmp/w/my app'");
}

} // namespace
