#include "common/text.h"
#include "device/command_runner.h"
#include "device/device_access.h"
#include "platform/codepage.h"
#include "device_win_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace tansy {
namespace {

using namespace wintest;

// Started by the hidden-window test as a child of this very program: it
// writes how it was asked to show its window and ends at once.
const bool gReportedShowMode = [] {
    std::string report = envValue("TANSY_REPORT_SHOW_MODE");
    if (report.empty()) return false;
    STARTUPINFOA info{};
    info.cb = sizeof info;
    GetStartupInfoA(&info);
    if (FILE* f = std::fopen(report.c_str(), "wb")) {
        std::fprintf(f, "%lu %u", info.dwFlags & STARTF_USESHOWWINDOW, info.wShowWindow);
        std::fclose(f);
    }
    ExitProcess(0);
}();

class WinRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        putAdbStandInOnPath();
        scratch_ = std::make_unique<ScratchFolder>("runner");
        folder_ = scratch_->path();
        SetEnvironmentVariableA(
            "TANSY_ADBEMU_DEVICE",
            winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device").c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", nullptr);
        scratch_.reset();
    }
    std::unique_ptr<ScratchFolder> scratch_;
    std::string folder_;
};

TEST_F(WinRunner, BatchThroughCmdFindsTheAdbStandInOnPath) {
    std::string tools = folder_ + "tools dir";
    CreateDirectoryA(tools.c_str(), nullptr);
    std::string props = runCaptured("adb shell cat /system/build.prop", tools + "\\\\\\");
    EXPECT_NE(props.find("ro.product.brand=Acme\r\nro.product.name=falcon\r\n"), std::string::npos)
        << props;
    EXPECT_FALSE(fileExists(tools + "\\temp.bat"));
    EXPECT_FALSE(fileExists(tools + "\\dump.txt"));

    // An empty folder runs in TEMP, and adb is still found.
    std::string temp = envValue("TEMP");
    std::string listing = runCaptured("adb shell ls /sdcard/", "");
    EXPECT_EQ(listing, "Android\r\nMusic\r\nnuv-basic");
    EXPECT_FALSE(fileExists(temp + "\\temp.bat"));
    EXPECT_FALSE(fileExists(temp + "\\dump.txt"));
}

TEST_F(WinRunner, DeviceOperationsOverTheBatchRunner) {
    std::string tools = folder_ + "tools";
    CreateDirectoryA(tools.c_str(), nullptr);
    DeviceContext usb{tools + "\\", folder_ + "home\\", kConnectionUsb};
    DeviceState state;
    EXPECT_EQ(detectDevice(usb, state), "Acme falcon");
    listDevice(usb, state);
    EXPECT_EQ(state.deviceStorageRoot, "/sdcard/");
    EXPECT_EQ(state.deviceFiles.size(), 12u);
    EXPECT_TRUE(fetchFile(usb, state, "nuv-basic/data/level one.txt", usb.homeDirectory));
    EXPECT_EQ(readFile(usb.homeDirectory + "nuv-basic\\data\\level one.txt"),
              "Level 1: collect the three keys\r\nLevel 1 ends at the door\r\n");
}

// cmd reads the batch file in the console's (OEM) code page: an accented
// working folder and an accented value must name the same files there as in
// the program (ANSI), for cmd itself and for the tools it starts.
TEST_F(WinRunner, AccentedFoldersAndValuesReachTheToolsUnchanged) {
    const std::string folder = folder_ + "D\351sir\351e"; // e acute, in ANSI
    const std::string tools = folder + "\\outils \xE0 Z\xFCrich";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(tools.c_str(), nullptr);
    run(CommandLine("echo x > ").quoted("caf\xE9.txt"), folder);
    EXPECT_TRUE(fileExists(folder + "\\caf\xE9.txt"));
    // What cmd prints is in the console's code page too.
    EXPECT_EQ(oemToAnsi(trimBlanks(runCaptured(CommandLine("cd"), folder))), folder);

    DeviceContext usb{tools + "\\", folder + "\\Projets \xC9t\xE9\\", kConnectionUsb};
    DeviceState state;
    EXPECT_EQ(detectDevice(usb, state), "Acme falcon");
    listDevice(usb, state);
    EXPECT_EQ(state.deviceStorageRoot, "/sdcard/");
    EXPECT_TRUE(fetchFile(usb, state, "nuv-basic/data/level one.txt", usb.homeDirectory));
    EXPECT_EQ(readFile(usb.homeDirectory + "nuv-basic\\data\\level one.txt"),
              "Level 1: collect the three keys\r\nLevel 1 ends at the door\r\n");
    EXPECT_FALSE(fileExists(tools + "\\temp.bat"));
    EXPECT_FALSE(fileExists(tools + "\\dump.txt"));
}

// A letter the console's code page lacks would become another letter, so
// another path: such a command or folder runs nothing.
TEST_F(WinRunner, ALetterTheConsoleCannotReadRunsNothing) {
    const std::string odd = "\214uvres"; // OE ligature: neither in page 437 nor in 850
    std::string oem;
    if (ansiToOem(odd, oem)) GTEST_SKIP() << "this console code page holds the OE ligature";
    const std::string folder = folder_ + odd;
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_EQ(runCaptured("echo hello", folder), "");
    run("echo x > made.txt", folder);
    EXPECT_FALSE(fileExists(folder + "\\made.txt"));
    EXPECT_EQ(runCaptured(CommandLine("echo x > ").quoted(odd + ".txt"), folder_), "");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ + "*uvres.txt").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    EXPECT_FALSE(fileExists(folder_ + "temp.bat"));
    // The rest still runs.
    EXPECT_EQ(trimBlanks(runCaptured("echo hello", folder_)), "hello");
}

TEST_F(WinRunner, HostileValuesNeverReachCmd) {
    const char* bare[] = {"x&echo pwned>pwned.txt",
                          "x|echo pwned>pwned.txt",
                          "x>pwned.txt",
                          "x^&echo>pwned.txt",
                          "%COMSPEC%",
                          "a\r\necho pwned>pwned.txt"};
    for (const char* v : bare)
        EXPECT_EQ(runCaptured(CommandLine("echo ").bare(v), folder_), "") << v;
    const char* quoted[] = {"\"&echo pwned>pwned.txt&\"", "%PATH%", "x\necho pwned>pwned.txt"};
    for (const char* v : quoted)
        EXPECT_EQ(runCaptured(CommandLine("echo ").quoted(v), folder_), "") << v;
    EXPECT_FALSE(fileExists(folder_ + "pwned.txt"));
    // Inside quotes cmd's operators are plain characters.
    // (cmd's echo keeps the blanks before the redirection.)
    EXPECT_EQ(trimBlanks(runCaptured(CommandLine("echo ").quoted("a & b > c"), folder_)),
              "\"a & b > c\"");
    EXPECT_FALSE(fileExists(folder_ + "c"));
}

TEST_F(WinRunner, RunsTheBatchThroughComspec) {
    std::string saved = envValue("COMSPEC");
    SetEnvironmentVariableA("COMSPEC", "C:\\no\\such\\interpreter.exe");
    // An output left by an earlier run must not pass for this one's.
    {
        std::FILE* stale = std::fopen((folder_ + "dump.txt").c_str(), "wb");
        ASSERT_NE(stale, nullptr);
        std::fputs("Success\r\n", stale);
        std::fclose(stale);
    }
    EXPECT_EQ(runCaptured("echo hello", folder_), "");
    EXPECT_FALSE(fileExists(folder_ + "dump.txt"));
    SetEnvironmentVariableA("COMSPEC", saved.c_str());
    EXPECT_EQ(trimBlanks(runCaptured("echo hello", folder_)), "hello");
}

TEST_F(WinRunner, StartsProcessesWithAHiddenWindow) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string report = folder_ + "show.txt";
    SetEnvironmentVariableA("TANSY_REPORT_SHOW_MODE", report.c_str());
    ProcessHandle child = startProcess(self, "", kShowHidden);
    SetEnvironmentVariableA("TANSY_REPORT_SHOW_MODE", nullptr);
    ASSERT_NE(child, 0);
    waitForProcess(child);
    EXPECT_EQ(readFile(report), "1 0"); // STARTF_USESHOWWINDOW with SW_HIDE
    EXPECT_FALSE(gReportedShowMode);
}

LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) ++*reinterpret_cast<int*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(WinRunner, KeepsTheCallingThreadsMessagesFlowing) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = countingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TansyRunnerPumpTest";
    RegisterClassA(&wc);
    HWND w = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                           nullptr);
    ASSERT_NE(w, nullptr);
    int count = 0;
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count));
    PostMessageA(w, WM_APP, 0, 0);
    run("echo x", folder_);
    EXPECT_EQ(count, 1);
    PostMessageA(w, WM_APP, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    pumpWait(150);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(count, 2);
    ProcessHandle none = 0;
    releaseHandle(none);
    EXPECT_EQ(none, 0);
    DestroyWindow(w);
}

} // namespace
} // namespace tansy
