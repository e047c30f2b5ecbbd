#include "device/command_runner.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <thread>

namespace tansy {
namespace {

using testing::ScratchFolder;

TEST(BatchFile, HasTheFourLinesWithCrLf) {
    EXPECT_EQ(batchFileText("adb kill-server", "C:\\Tansy APK\\tools\\", false),
              "@echo off\r\nC:\r\ncd \"C:\\Tansy APK\\tools\\\"\r\nadb kill-server\r\n");
    EXPECT_EQ(batchFileText("adb shell ls /sdcard/", "D:\\t\\", true),
              "@echo off\r\nD:\r\ncd \"D:\\t\\\"\r\nadb shell ls /sdcard/ > dump.txt 2>&1\r\n");
}

TEST(WorkingFolder, EndsWithExactlyOneSeparator) {
    EXPECT_EQ(workingFolderFor("/opt/tansy/tools///"), "/opt/tansy/tools/");
    EXPECT_EQ(workingFolderFor("/opt/tansy/tools"), "/opt/tansy/tools/");
    setenv("TEMP", "/var/tmp/t//", 1);
    EXPECT_EQ(workingFolderFor(""), "/var/tmp/t/");
    unsetenv("TEMP");
}

TEST(RunCaptured, ReturnsOutputWithoutTrailingLineBreaksAndLeavesNoFiles) {
    ScratchFolder dir;
    struct Case {
        const char* command;
        const char* expected;
    } cases[] = {
        {"printf \"a\\r\\nb\\r\\n\\r\\n\\n\"", "a\r\nb"},
        {"printf \"\\r\\n\\n\\r\\n\"", ""},
        {"echo err 1>&2", "err"},
        {"echo \"two  blanks\"", "two  blanks"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runCaptured(CommandLine(c.command), dir.path()), c.expected) << c.command;
        EXPECT_EQ(dir.entryCount(), 0u) << c.command;
    }
}

TEST(RunCaptured, WorksInAFolderWithBlanksAndReportsAMissingTool) {
    ScratchFolder dir;
    std::string folder = dir / "with blanks";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(runCaptured("pwd", folder + "//"), folder);
    // The interpreter's complaint is the output, like any other.
    EXPECT_NE(runCaptured("tansy-no-such-tool", folder), "");
    EXPECT_FALSE(dir.has("with blanks/temp.bat"));
    EXPECT_FALSE(dir.has("with blanks/dump.txt"));
}

// An output file left by a run that was cut short must never pass for the
// output of a command that did not run, nor of one that did.
TEST(RunCaptured, AStaleOutputFileIsNeverRead) {
    ScratchFolder dir;
    auto leaveStaleOutput = [&] { std::ofstream(dir / "dump.txt") << "Success\r\n"; };
    // The batch file cannot be written (a folder holds its name).
    leaveStaleOutput();
    std::filesystem::create_directory(dir / "temp.bat");
    EXPECT_EQ(runCaptured("echo fresh", dir.path()), "");
    EXPECT_FALSE(dir.has("dump.txt"));
    std::filesystem::remove(dir / "temp.bat");
    // A command that runs but prints nothing.
    leaveStaleOutput();
    EXPECT_EQ(runCaptured("true", dir.path()), "");
    // A command that only runs, without capturing.
    leaveStaleOutput();
    run("true", dir.path());
    EXPECT_FALSE(dir.has("dump.txt"));
    EXPECT_EQ(dir.entryCount(), 0u);
}

// A caller that must tell a command that failed, or never ran, from one that
// printed nothing gets the runner's reason and the exit status.
TEST(RunCommand, SaysWhetherItRanWhyNotAndHowItEnded) {
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "100%");
    std::filesystem::create_directory(dir / "stale");
    std::filesystem::create_directory(dir / "stale/dump.txt");
    std::ofstream(dir / "stale/dump.txt/keep") << "x";
    std::filesystem::create_directory(dir / "noscript");
    std::filesystem::create_directory(dir / "noscript/temp.bat");
    std::ofstream(dir / "noscript/temp.bat/keep") << "x";
    struct Case {
        CommandLine command;
        std::string folder;
        RunRefusal refusal;
        int exitCode;
        const char* output; // what the output holds
    } cases[] = {
        {CommandLine("echo ok"), dir.path(), RunRefusal::kNone, 0, "ok"},
        {CommandLine("grep x no-such-file"), dir.path(), RunRefusal::kNone, 2, "no-such-file"},
        {CommandLine("true"), dir.path(), RunRefusal::kNone, 0, ""},
        {CommandLine("false"), dir.path(), RunRefusal::kNone, 1, ""},
        {CommandLine("echo ").quoted("50%"), dir.path(), RunRefusal::kUnsafeValue, -1, ""},
        {CommandLine("echo x"), dir / "100%", RunRefusal::kUnsafeFolder, -1, ""},
        {CommandLine("echo x"), dir / "stale", RunRefusal::kStaleOutput, -1, ""},
        {CommandLine("echo x"), dir / "noscript", RunRefusal::kScriptNotWritten, -1, ""},
    };
    for (const Case& c : cases) {
        const CommandRun r = runCommand(c.command, c.folder);
        EXPECT_EQ(r.refusal, c.refusal) << c.command.text() << " in " << c.folder;
        EXPECT_EQ(r.ran(), c.refusal == RunRefusal::kNone) << c.command.text();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.command.text();
        if (*c.output)
            EXPECT_NE(r.output.find(c.output), std::string::npos) << c.command.text();
        else
            EXPECT_EQ(r.output, "") << c.command.text();
    }
    EXPECT_EQ(runCommand(CommandLine("true"), dir / "sub//").folder, dir / "sub/");
}

TEST(Run, RunsWithoutCapturing) {
    ScratchFolder dir;
    run("echo made > made.txt", dir.path());
    EXPECT_TRUE(dir.has("made.txt"));
    EXPECT_FALSE(dir.has("temp.bat"));
    EXPECT_FALSE(dir.has("dump.txt"));
}

// Every one of these values would, if it reached the batch file, create the
// file "pwned" (or run something else than echo); none of them may run.
TEST(ValueRule, HostileValuesRunNothing) {
    ScratchFolder dir;
    const char* bare[] = {
        "x&echo>pwned",  "x|tee pwned", "x>pwned",       "x<pwned",        "a b",
        "x^&echo>pwned", "x;echo",      "%PATH%",        "x\"&echo>pwned", "x\r\necho>pwned",
        "x\necho>pwned", "x\recho",     "x\techo>pwned",
    };
    for (const char* v : bare) {
        EXPECT_EQ(runCaptured(CommandLine("echo ").bare(v), dir.path()), "") << v;
        EXPECT_FALSE(dir.has("pwned")) << v;
    }
    const char* quoted[] = {
        "\"&echo>pwned&\"", "x\" & echo>pwned & \"", "%TEMP%", "x\r\necho>pwned", "x\necho>pwned",
    };
    for (const char* v : quoted) {
        EXPECT_EQ(runCaptured(CommandLine("echo ").quoted(v), dir.path()), "") << v;
        EXPECT_FALSE(dir.has("pwned")) << v;
    }
    EXPECT_EQ(dir.entryCount(), 0u);
}

TEST(ValueRule, SafeValuesReachTheCommandUnchanged) {
    ScratchFolder dir;
    EXPECT_EQ(runCaptured(CommandLine("echo ").quoted("a & b | c > d < e ^ f ; g"), dir.path()),
              "a & b | c > d < e ^ f ; g");
    EXPECT_EQ(runCaptured(CommandLine("echo ").quoted("$(echo>pwned) `x`"), dir.path()),
              "$(echo>pwned) `x`");
    EXPECT_EQ(runCaptured(CommandLine("echo ").bare("/sdcard/nuv-basic/"), dir.path()),
              "/sdcard/nuv-basic/");
    EXPECT_FALSE(dir.has("pwned"));
}

TEST(ValueRule, AFolderThatCannotBeQuotedRunsNothing) {
    ScratchFolder dir;
    std::string odd = dir / "100%";
    std::filesystem::create_directory(odd);
    EXPECT_EQ(runCaptured("echo hello", odd), "");
    run("echo x > made.txt", odd);
    EXPECT_FALSE(dir.has("100%/made.txt"));
}

TEST(FolderLease, ALaterCommandWaitsForTheEarlierOneInTheSameFolder) {
    ScratchFolder dir;
    std::string first, second;
    auto t0 = std::chrono::steady_clock::now();
    std::thread older([&] { first = runCaptured("sleep 0.4 & echo alpha", dir.path()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    second = runCaptured("echo beta", dir.path());
    auto secondDone = std::chrono::steady_clock::now();
    older.join();
    EXPECT_EQ(first, "alpha");
    EXPECT_EQ(second, "beta");
    EXPECT_GE(secondDone - t0, std::chrono::milliseconds(400));
    EXPECT_EQ(dir.entryCount(), 0u);
}

// A tool started directly gets each argument whole: no character in it has a
// meaning, a percent sign and a device's UTF-8 bytes included.
TEST(ToolCallRun, ArgumentsReachTheToolWholeAndUnchanged) {
    ScratchFolder dir;
    const std::string output =
        runCaptured(ToolCall("printf").fixed("[%s]").text("100%.png").text("a & b > c | d")
                        .utf8("/sdcard/caf\xC3\xA9 \xD0\x9F.png").text("%PATH% $HOME `x`"),
                    dir.path());
    EXPECT_EQ(output,
              "[100%.png][a & b > c | d][/sdcard/caf\xC3\xA9 \xD0\x9F.png][%PATH% $HOME `x`]");
    EXPECT_EQ(dir.entryCount(), 0u);
    // Standard error is captured too, and the tool runs in the folder.
    EXPECT_EQ(runCaptured(ToolCall("sh").fixed("-c").fixed("pwd; echo err 1>&2"), dir.path()),
              dir.path().substr(0, dir.path().size() - 1) + "\nerr");
}

TEST(ToolCallRun, TheWorkingFolderIsSearchedBeforePath) {
    ScratchFolder dir;
    {
        std::ofstream tool(dir / "tansy-tool");
        tool << "#!/bin/sh\necho from the folder \"$1\"\n";
    }
    std::filesystem::permissions(dir / "tansy-tool", std::filesystem::perms::owner_all);
    EXPECT_EQ(runCaptured(ToolCall("tansy-tool").text("x"), dir.path()), "from the folder x");
    EXPECT_EQ(runCaptured(ToolCall("tansy-no-such-tool"), dir.path()), "");
    EXPECT_FALSE(dir.has("dump.txt"));
}

// What cannot stand inside one quoted argument, or is not UTF-8 where UTF-8
// is promised, starts nothing.
TEST(ToolCallRun, ArgumentsThatCannotBeHandedOverWholeStartNothing) {
    ScratchFolder dir;
    struct Case {
        const char* value;
        bool utf8;
    } cases[] = {
        {"x\"y", false}, {"x\r\ny", false}, {"x\ny", true},     {"caf\xE9", true},
        {"\xC3", true},  {"\xED\xA0\x80", true}, {"\xC0\xAF", true}, {"\xF4\x90\x80\x80", true},
    };
    for (const Case& c : cases) {
        ToolCall call("sh");
        call.fixed("-c").fixed("echo ran > ran.txt");
        if (c.utf8)
            call.utf8(c.value);
        else
            call.text(c.value);
        EXPECT_FALSE(call.isSafe()) << c.value;
        EXPECT_EQ(runCaptured(call, dir.path()), "") << c.value;
        EXPECT_FALSE(dir.has("ran.txt")) << c.value;
    }
    std::string nul("a\0b", 3);
    EXPECT_FALSE(ToolCall("echo").text(nul).isSafe());
    EXPECT_TRUE(ToolCall("echo").utf8("caf\xC3\xA9 \xF0\x9F\x98\x80").text("caf\xE9").isSafe());
}

TEST(Handles, ReleaseLeavesZero) {
    ProcessHandle none = 0;
    releaseHandle(none);
    EXPECT_EQ(none, 0);
    ProcessHandle live = startProcess("true", "", kShowHidden);
    ASSERT_NE(live, 0);
    waitForProcess(live);
    ProcessHandle again = startProcess("true", "", kShowHidden);
    releaseHandle(again);
    EXPECT_EQ(again, 0);
}

} // namespace
} // namespace tansy
