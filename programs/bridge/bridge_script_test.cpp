#include "bridge_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace tansy::bridge {
namespace {

TEST(BridgeScript, QuotesEveryArgumentForTheShell) {
    struct Case {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"plain", "'plain'"},
        {"two words", "'two words'"},
        {"it's", "'it'\\''s'"},
        {"$(rm -rf /)", "'$(rm -rf /)'"},
        {"", "''"},
    };
    for (const Case& c : cases) EXPECT_EQ(shellQuote(c.arg), c.quoted) << c.arg;
}

TEST(BridgeScript, RecognisesDrivePathsAndToolNames) {
    EXPECT_TRUE(isDrivePath("C:\\Users\\me\\a.xml"));
    EXPECT_TRUE(isDrivePath("z:/tmp"));
    EXPECT_FALSE(isDrivePath("/sdcard/nuv-basic/"));
    EXPECT_FALSE(isDrivePath("-keystore"));
    EXPECT_FALSE(isDrivePath("C:"));
    EXPECT_EQ(toolNameFromModulePath("C:\\Program Files\\TansyAPK\\tools\\ADB.EXE"), "adb");
    EXPECT_EQ(toolNameFromModulePath("keytool.exe"), "keytool");
    const char* map = "# host programs\r\nadb=/opt/emu/adb\r\n\r\napkweld=/b/apkweld\r\n";
    EXPECT_EQ(hostProgramFor("adb", map), "/opt/emu/adb");
    EXPECT_EQ(hostProgramFor("apkweld", map), "/b/apkweld");
    EXPECT_EQ(hostProgramFor("java", map), "java");
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the script with the host's shell, as the bridge's host side does.
struct ScriptRun {
    std::string out, err, done;
};

ScriptRun runScript(const std::string& host, const std::vector<std::string>& args) {
    std::string dir = ::testing::TempDir() + "bridge_script/";
    std::system(("mkdir -p '" + dir + "' && rm -f '" + dir + "'*").c_str());
    ScriptPaths p{dir, dir + "out", dir + "err", dir + "done", {{"TANSY_BRIDGE_VAR", "it's $here"}}};
    std::ofstream(dir + "run.sh") << buildScript("tool", host, args, p);
    std::system(("/bin/sh '" + dir + "run.sh'").c_str());
    return {readFile(p.outFile), readFile(p.errFile), readFile(p.doneFile)};
}

TEST(BridgeScript, RunsTheProgramAndRecordsOutputAndExitCode) {
    ScriptRun r = runScript("/bin/sh", {"-c",
                                        "printf '%s|' \"$@\" \"$TANSY_BRIDGE_VAR\"; echo oops >&2; exit 3",
                                        "x", "a b", "it's", "$HOME"});
    EXPECT_EQ(r.out, "a b|it's|$HOME|it's $here|");
    EXPECT_EQ(r.err, "oops\n");
    EXPECT_EQ(r.done, "3\n");
}

TEST(BridgeScript, AMissingHostProgramGivesAClearMessageAndCode127) {
    ScriptRun r = runScript("tansy-no-such-program", {});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tool: the host program tansy-no-such-program is not installed on this machine\n");
    EXPECT_EQ(r.done, "127\n");
}

} // namespace
} // namespace tansy::bridge
