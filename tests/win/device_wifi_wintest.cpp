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
    if (std::string why = whyNoWifi(); !why.empty()) return why;
    uint32_t own = net::firstIPv4Of(net::hostName());
    unsigned char first = 0;
    // Copies the lowest-addressed byte of the address as it is stored, and only 127 there counts
    // as loopback.
    std::memcpy(&first, &own, 1);
    if (first != 127) return "the host name does not resolve to a loopback address";
    return {};
}

TEST(WinWifi, RoundTripThroughWinsock) {
    std::string why = whyNoWifiTests();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchFolder scratch("wifi");
    const std::string& folder = scratch.path();
    std::string state = folder + "state\\";
    CreateDirectoryA(state.c_str(), nullptr);
    CompanionStandIn companion(winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device"),
                               state);
    ASSERT_TRUE(companion.ready());

    DeviceContext wifi{"", folder + "home\\", kConnectionWifi};
    DeviceState device;
    EXPECT_EQ(detectDevice(wifi, device), "Acme falcon");
    EXPECT_EQ(formatAddress(device.lastDeviceAddress), "127.0.0.1");
    listDevice(wifi, device);
    EXPECT_EQ(device.deviceStorageRoot, "/sdcard/");
    EXPECT_EQ(device.deviceFiles.size(), 12u);

    // The device path uses forward slashes, while the local copy lands below homeDirectory with
    // backslashes.
    EXPECT_TRUE(fetchFile(wifi, device, "nuv-basic/data/level one.txt", wifi.homeDirectory));
    EXPECT_EQ(readFile(wifi.homeDirectory + "nuv-basic\\data\\level one.txt"),
              "Level 1: collect the three keys\r\nLevel 1 ends at the door\r\n");

    std::string apk = folder + "Demo.apk";
    // Writes a 2500-byte file of 'x' so the stored upload can be compared byte for byte.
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
