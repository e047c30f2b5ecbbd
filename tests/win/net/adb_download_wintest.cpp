// adb on first need, with the program's own download (the system's URL
// downloader) against the test web server on loopback: the pinned archive is
// unpacked into the settings folder's platform-tools\ and put on PATH; a
// tampered, truncated, missing or interrupted download writes nothing and
// says why.
#include "common/sha256.h"
#include "platform/files.h"
#include "screens/adb_offer_win.h"
#include "small_zip.h"
#include "win/device_win_support.h"
#include "win/net/loopback_web.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tansy {
namespace {

using test::LoopbackWeb;

struct Offer {
    std::string settings;
    std::vector<std::string> told;
    std::string path;

    explicit Offer(const std::string& name) {
        settings = wintest::envValue("TEMP") + "\\adb-offer-" + name + "\\";
        std::error_code ignored;
        std::filesystem::remove_all(settings, ignored);
        files::createFolders(settings);
    }
    // The program's seams, with the user's answer and PATH played here.
    bool run(const std::string& url, const std::string& sha256) {
        AdbOfferSeams seams = adbOfferSeams();
        seams.ask = [](const std::string&) { return AdbChoice::Download; };
        seams.tell = [&](const std::string& text) { told.push_back(text); };
        path = "C:\\windows\\system32";
        seams.path = [&] { return path; };
        seams.setPath = [&](const std::string& p) { path = p; };
        AdbPlaces places{"C:\\Tansy\\tools\\", settings,
                         "[Config]\r\nplatform_tools_url=" + url +
                             "\r\nplatform_tools_sha256=" + sha256 + "\r\n"};
        return provideAdb(places, seams);
    }
    bool unpackedAnything() const {
        const std::string folder = settings + "platform-tools";
        return std::filesystem::exists(folder) && !std::filesystem::is_empty(folder);
    }
};

TEST(AdbDownload, PinnedArchiveFromTheServerIsUnpackedAndPutOnThePath) {
    LoopbackWeb& web = LoopbackWeb::instance();
    ASSERT_TRUE(web.running()) << web.failure();
    const std::string archive = testing::platformToolsZip();
    web.put("platform-tools/good-win.zip", archive);

    Offer offer("good");
    ASSERT_TRUE(
        offer.run("https://update.example.com/platform-tools/good-win.zip", sha256Hex(archive)));
    EXPECT_TRUE(offer.told.empty());
    std::string adb;
    ASSERT_TRUE(files::readWholeFile(offer.settings + "platform-tools\\adb.exe", adb));
    EXPECT_EQ(adb, std::string(5000, 'A'));
    for (const char* f : {"AdbWinApi.dll", "AdbWinUsbApi.dll", "NOTICE.txt"})
        EXPECT_TRUE(files::fileExists(offer.settings + "platform-tools\\" + f)) << f;
    EXPECT_EQ(offer.path,
              "C:\\Tansy\\tools\\;" + offer.settings + "platform-tools\\;C:\\windows\\system32");
}

TEST(AdbDownload, TamperedTruncatedMissingOrInterruptedArchiveWritesNothing) {
    LoopbackWeb& web = LoopbackWeb::instance();
    ASSERT_TRUE(web.running()) << web.failure();
    const std::string archive = testing::platformToolsZip();
    std::string tampered = archive;
    tampered[archive.size() / 3] = static_cast<char>(tampered[archive.size() / 3] ^ 0x20);
    web.put("platform-tools/tampered-win.zip", tampered);
    web.put("platform-tools/truncated-win.zip", archive.substr(0, archive.size() / 2));
    web.remove("platform-tools/missing-win.zip");
    // A server that promises the whole archive and hangs up half-way.
    const std::string half = archive.substr(0, archive.size() / 2);
    test::RawServer cut(test::RawServer::Reply::BytesThenClose,
                        "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                            std::to_string(archive.size()) + "\r\nConnection: close\r\n\r\n" +
                            half);
    ASSERT_TRUE(cut.listening());
    const std::string checksum = "SHA-256", failed = "failed or was interrupted";
    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> reasons; // any of them
    } cases[] = {
        {"tampered", "https://update.example.com/platform-tools/tampered-win.zip", {checksum}},
        {"truncated", "https://update.example.com/platform-tools/truncated-win.zip", {checksum}},
        // An error page is a failed download to one system downloader and a
        // file of the wrong checksum to another: nothing is written either way.
        {"missing",
         "https://update.example.com/platform-tools/missing-win.zip",
         {checksum, failed}},
        {"interrupted", "http://raw.example.com/platform-tools/cut-win.zip", {checksum, failed}},
    };
    for (const Case& c : cases) {
        Offer offer(c.what);
        EXPECT_FALSE(offer.run(c.url, sha256Hex(archive))) << c.what;
        ASSERT_EQ(offer.told.size(), 1u) << c.what;
        bool named = false;
        for (const std::string& reason : c.reasons)
            named = named || offer.told[0].find(reason) != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": " << offer.told[0];
        EXPECT_FALSE(offer.unpackedAnything()) << c.what;
        EXPECT_EQ(offer.path, "C:\\windows\\system32") << c.what;
    }
}

} // namespace
} // namespace tansy
