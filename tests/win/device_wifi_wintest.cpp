#include "device/device_access.h"
#include "device/sockets.h"
#include "device/wifi_link.h"
#include "device_win_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace tansy {
namespace {

using namespace wintest;

// Discovery broadcasts to the host's own network: only inside the private,
// loopback-only namespace that ./dev runs the tests in.
std::string whyNoWifiTests() {
    if (envValue("TANSY_IN_NETNS") != "1")
        return "WiFi tests broadcast; they run only inside the private network namespace "
               "(./dev wintest sets TANSY_IN_NETNS=1)";
    uint32_t own = net::firstIPv4Of(net::hostName());
    unsigned char first = 0;
    std::memcpy(&first, &own, 1);
    if (first != 127) return "the host name does not resolve to a loopback address";
    return {};
}

// The Windows build of the companion stand-in, on loopback, for one test.
class CompanionProcess {
  public:
    CompanionProcess(const std::string& deviceFolder, const std::string& stateFolder)
        : ready_(stateFolder + "ready") {
        std::string exe =
            winPath(std::string(TANSY_BINARY_DIR) + "/programs/companionemu/companionemu.exe");
        std::string state = stateFolder.substr(0, stateFolder.size() - 1);
        std::string line = "\"" + exe + "\" \"" + deviceFolder + "\" \"" + state + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &si, &pi_))
            return;
        for (int i = 0; i < 1000 && !fileExists(ready_); ++i)
            Sleep(10);
    }
    ~CompanionProcess() {
        if (!pi_.hProcess) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    bool ready() const { return pi_.hProcess && fileExists(ready_); }

  private:
    std::string ready_;
    PROCESS_INFORMATION pi_{};
};

TEST(WinWifi, RoundTripThroughWinsock) {
    std::string why = whyNoWifiTests();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchFolder scratch("wifi");
    const std::string& folder = scratch.path();
    std::string state = folder + "state\\";
    CreateDirectoryA(state.c_str(), nullptr);
    CompanionProcess companion(winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device"),
                               state);
    ASSERT_TRUE(companion.ready());

    DeviceContext wifi{"", folder + "home\\", kConnectionWifi};
    DeviceState device;
    EXPECT_EQ(detectDevice(wifi, device), "Acme falcon");
    EXPECT_EQ(formatAddress(device.lastDeviceAddress), "127.0.0.1");
    listDevice(wifi, device);
    EXPECT_EQ(device.deviceStorageRoot, "/sdcard/");
    EXPECT_EQ(device.deviceFiles.size(), 12u);

    EXPECT_TRUE(fetchFile(wifi, device, "nuv-basic/data/level one.txt", wifi.homeDirectory));
    EXPECT_EQ(readFile(wifi.homeDirectory + "nuv-basic\\data\\level one.txt"),
              "Level 1: collect the three keys\r\nLevel 1 ends at the door\r\n");

    std::string apk = folder + "Demo.apk";
    std::string content(2500, 'x');
    HANDLE h = CreateFileA(apk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
    EXPECT_TRUE(uploadOverWifi(device, apk));
    Sleep(200);
    EXPECT_EQ(readFile(state + "upload.bin"), content);
}

} // namespace
} // namespace tansy
