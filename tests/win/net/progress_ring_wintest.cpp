// The progress ring on the splash picture, following a real download.
#include "loopback_web.h"
#include "net/http_client.h"
#include "splash_host.h"
#include "ui/picture_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tansy {
namespace {

using test::pump;
using test::RawServer;
using test::saveScreenshot;
using test::SplashHost;

constexpr COLORREF kBlue = RGB(7, 99, 164);
constexpr COLORREF kBeige = RGB(195, 175, 150);
// Points in the ring's band, right and left of its centre (425, 238).
constexpr int kRightX = 454, kLeftX = 396, kBandY = 238;

bool pumpUntil(const std::function<bool()>& condition, DWORD limit) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > limit) return false;
        pump(20);
    }
    return true;
}

TEST(ProgressRing, Shows50ThenHundredPercentOfADownload) {
    SplashHost splash;
    // 1000 bytes of 2000 expected, then the server waits before it closes.
    std::string reply = "HTTP/1.0 200 OK\r\nServer: raw\r\n\r\n";
    reply += std::string(1000 - reply.size(), 'u');
    RawServer server(RawServer::Reply::BytesThenClose, reply, 2500);
    ASSERT_TRUE(server.listening());

    std::atomic<bool> done{false};
    double seconds = 0;
    std::string body;
    std::thread worker([&] {
        seconds = httpGet("http://raw.example.com/NUV/tansy-apk/updater.x", body, 2000);
        done = true;
    });
    HWND picture = splash.picture();
    EXPECT_TRUE(pumpUntil([&] { return picturePixel(picture, kRightX, kBandY) == kBlue; }, 4000));
    pump(300);
    EXPECT_FALSE(done);
    EXPECT_EQ(picturePixel(picture, kLeftX, kBandY), kBeige);
    EXPECT_EQ(picturePixel(picture, 425, 215 + 5), RGB(255, 255, 255)) << "inner disc";
    saveScreenshot(splash.window(), "progress_ring_50");

    EXPECT_TRUE(pumpUntil([&] { return done.load(); }, 8000));
    worker.join();
    pump(300);
    EXPECT_GE(seconds, 2.0);
    EXPECT_EQ(body.size(), 1000u - 32u); // the header cut away
    EXPECT_EQ(picturePixel(picture, kLeftX, kBandY), kBlue);
    saveScreenshot(splash.window(), "progress_ring_100");
}

} // namespace
} // namespace tansy
