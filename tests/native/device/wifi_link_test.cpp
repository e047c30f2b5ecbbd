/*
 * Tests the WiFi side of the device wizard at two levels. Scripted and flooding fake connections
 * drive receiveReply, requestDownload and sendUpload directly, checking reply limits, clean-end
 * versus time-out handling, retries and upload slicing. The tests marked REQUIRE_PRIVATE_NETWORK
 * run a Companion process on loopback, fed by a DeviceBench directory tree and settings string,
 * and check discovery, greeting, listing, fetching, copying and installing through that
 * Companion's log, its files and the events the wizard posted. Each of those tests builds its own
 * bench and Companion and asserts ready() before talking to it.
 */
#include "companion.h"
#include "app/device_events_posted.h"
#include "device/device_access.h"
#include "device/listing.h"
#include "device/wifi_link.h"
#include "device_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace tansy {
namespace {

using testing::Companion;
using testing::DeviceBench;
using testing::Posted;
using Clock = std::chrono::steady_clock;

// Copies the four octets into memory in the order given, so the result is in network byte order on
// any host; 192,168,1,20 puts 192 in the lowest-addressed byte.
uint32_t addressOf(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    unsigned char bytes[4] = {a, b, c, d};
    uint32_t address;
    std::memcpy(&address, bytes, 4);
    return address;
}

// Elapsed wall time on the steady clock, so the timing checks below are lower bounds that clock
// adjustments cannot break.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True if any log line starts with prefix; rfind with position 0 only tests the start, so
// "download /x" also matches "download /x 59".
bool logHas(const std::vector<std::string>& log, const std::string& prefix) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// A connection whose answers are written in advance: a text is received as
// it stands, "<closed>" ends cleanly, "<silent>" is a time-out.
class ScriptedLink : public net::TcpLink {
  public:
    explicit ScriptedLink(std::deque<std::string> script) : script_(std::move(script)) {}
    // Every call is kept as its own entry, so tests can compare the exact boundaries of what was
    // sent, not just the concatenated bytes.
    bool send(std::string_view data) override {
        sent.emplace_back(data);
        return true;
    }
    // An exhausted script answers -1, the same as "<silent>", so a reader that asks for more than
    // was scripted sees a time-out rather than a clean end.
    int receive(char* buffer, int size) override {
        if (script_.empty()) return -1;
        std::string next = script_.front();
        script_.pop_front();
        if (next == "<closed>") return 0;
        if (next == "<silent>") return -1;
        // A chunk larger than the caller's buffer is split and its tail put back at the front;
        // with size 1024, a 3000-byte entry returns 1024 bytes and leaves 1976 for the next call.
        if (static_cast<int>(next.size()) > size) {
            script_.push_front(next.substr(size));
            next.resize(size);
        }
        std::memcpy(buffer, next.data(), next.size());
        return static_cast<int>(next.size());
    }
    std::vector<std::string> sent;

  private:
    std::deque<std::string> script_;
};

TEST(WifiAddress, FormatAndBroadcastAddress) {
    EXPECT_EQ(formatAddress(addressOf(192, 168, 1, 20)), "192.168.1.20");
    EXPECT_EQ(formatAddress(broadcastAddressFor(addressOf(192, 168, 1, 20))), "192.168.1.255");
    EXPECT_EQ(formatAddress(broadcastAddressFor(addressOf(127, 0, 0, 1))), "127.0.0.255");
    EXPECT_EQ(formatAddress(0), "0.0.0.0");
}

// "Acme" plus 3000 filler bytes must come back whole as 3004 bytes, so kGreetingReplyLimit has to
// be at least that; the second link times out after a partial chunk, which must not count as
// clean.
TEST(WifiExchange, ReceiveReplyTellsACleanEndFromATimeOut) {
    ScriptedLink closed({"Acme", std::string(3000, 'x'), "<closed>"});
    WifiReply r = receiveReply(closed, kGreetingReplyLimit);
    EXPECT_TRUE(r.clean);
    EXPECT_EQ(r.text.size(), 3004u);
    ScriptedLink silent({"partial", "<silent>"});
    r = receiveReply(silent, kGreetingReplyLimit);
    EXPECT_FALSE(r.clean);
}

// A peer that keeps sending: full buffers of filler until it has sent
// `total` bytes (bounded, so that a reader without a limit still ends), then
// a clean close.
class FloodingLink : public net::TcpLink {
  public:
    explicit FloodingLink(size_t total) : left_(total) {}
    bool send(std::string_view) override { return true; }
    // Returns 0, a clean close, once the budget is spent; until then each call fills the whole
    // buffer, and sent counts what was handed out so a test can see how far the reader kept
    // reading.
    int receive(char* buffer, int size) override {
        if (left_ == 0) return 0;
        size_t n = std::min(left_, static_cast<size_t>(size));
        std::memset(buffer, 'z', n);
        left_ -= n;
        sent += n;
        return static_cast<int>(n);
    }
    size_t sent = 0;

  private:
    size_t left_;
};

// The cases sit on the boundary: exactly the limit is accepted whole, one byte more rejects the
// reply and keeps nothing, a 100 MiB flood is rejected the same way, and an immediate close is a
// clean empty reply.
TEST(WifiExchange, AReplyPastItsLimitIsCutOffAndDropped) {
    struct Case {
        size_t peerSends;
        size_t limit;
        bool clean;
        size_t kept;
    } cases[] = {
        {10000, 10000, true, 10000}, // exactly the limit, then the close
        {10001, 10000, false, 0},
        {100u * 1024 * 1024, 10000, false, 0}, // a flood
        {0, 10000, true, 0},
    };
    for (const Case& c : cases) {
        FloodingLink link(c.peerSends);
        WifiReply r = receiveReply(link, c.limit);
        EXPECT_EQ(r.clean, c.clean) << c.peerSends;
        // In these cases tooLong and an unclean end go together, because every peer here closes
        // cleanly once it is done.
        EXPECT_EQ(r.tooLong, !c.clean) << c.peerSends;
        EXPECT_EQ(r.text.size(), c.kept) << c.peerSends;
        // Reading stops at the limit, not at the peer's end.
        EXPECT_LE(link.sent, c.limit + 1024) << c.peerSends;
    }
}

// A 1 MiB answer against a 64 KiB limit must fail, clear the "stale" content, and read no more
// than 65 KiB; an answer of exactly 64 KiB is accepted in full.
TEST(WifiExchange, ADownloadPastItsLimitFails) {
    FloodingLink link(1024 * 1024);
    std::string content = "stale";
    EXPECT_FALSE(requestDownload(link, "/sdcard/big.bin", content, 64 * 1024));
    EXPECT_EQ(content, "");
    EXPECT_LE(link.sent, 65u * 1024);
    FloodingLink fits(64 * 1024);
    EXPECT_TRUE(requestDownload(fits, "/sdcard/big.bin", content, 64 * 1024));
    EXPECT_EQ(content.size(), 64u * 1024);
}

// The first line is the device name and the rest the listing text: CRLF becomes LF, extra trailing
// blank lines are dropped leaving one final newline, and a reply without a newline is all name.
TEST(WifiExchange, GreetingReplyIsCutAtItsFirstLine) {
    struct Case {
        const char* reply;
        const char* name;
        const char* rest;
    } cases[] = {
        {"Acme falcon\r\n/sdcard/\r\nnuv-basic/\r\n", "Acme falcon", "/sdcard/\nnuv-basic/\n"},
        {"Acme falcon\n/sdcard/\nnuv-basic/\n\n\n", "Acme falcon", "/sdcard/\nnuv-basic/\n"},
        {"Acme falcon", "Acme falcon", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(splitGreetingReply(c.reply, rest), c.name) << c.reply;
        EXPECT_EQ(rest, c.rest) << c.reply;
    }
}

// An empty first answer makes requestDownload resend the identical "<<path\r\n" line once on the
// same link, with the blank in the path sent as is; the body then comes from the second answer.
TEST(WifiExchange, DownloadRepeatsItsRequestOnceAfterAnEmptyAnswer) {
    ScriptedLink link({"<closed>", "BODY", "<closed>"});
    std::string content;
    EXPECT_TRUE(requestDownload(link, "/sdcard/a b.bas", content));
    EXPECT_EQ(content, "BODY");
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{"<</sdcard/a b.bas\r\n", "<</sdcard/a b.bas\r\n"}));

    // Two empty answers fail, and so does a time-out after partial data, which is not retried:
    // only one request went out.
    ScriptedLink twiceEmpty({"<closed>", "<closed>"});
    EXPECT_FALSE(requestDownload(twiceEmpty, "/x", content));
    ScriptedLink timedOut({"BO", "<silent>"});
    EXPECT_FALSE(requestDownload(timedOut, "/x", content));
    EXPECT_EQ(timedOut.sent.size(), 1u);
}

// Byte values i*7 wrap through all char values, including zero, so the content is binary; 2500
// bytes give slices of 1024, 1024 and 452 after the ">>2500\r\n" header, and the whole call takes
// at least one second.
TEST(WifiExchange, UploadSendsTheCountThenSlicesOf1024) {
    ScriptedLink link({});
    std::string content(2500, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    auto start = Clock::now();
    EXPECT_TRUE(sendUpload(link, content));
    EXPECT_GE(msSince(start), 1000);
    // ASSERT stops the test here so the indexing below cannot run past a shorter vector.
    ASSERT_EQ(link.sent.size(), 4u);
    EXPECT_EQ(link.sent[0], ">>2500\r\n");
    EXPECT_EQ(link.sent[1], content.substr(0, 1024));
    EXPECT_EQ(link.sent[2], content.substr(1024, 1024));
    EXPECT_EQ(link.sent[3], content.substr(2048));
    EXPECT_EQ(link.sent[3].size(), 452u);
}

//--- against the companion stand-in, inside the private namespace

TEST(WifiDiscovery, FindsTheCompanionThroughTheBroadcast) {
    REQUIRE_PRIVATE_NETWORK();
    DeviceBench bench;
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    // The broadcast reaches the Companion on loopback; the answering address is both returned and
    // stored in lastDeviceAddress, and the Companion logs exactly one ping.
    EXPECT_EQ(formatAddress(discoverDevice(state)), "127.0.0.1");
    EXPECT_EQ(state.lastDeviceAddress, addressOf(127, 0, 0, 1));
    EXPECT_EQ(companion.log(), std::vector<std::string>{"ping 1 Ping via broadcast answered"});
}

TEST(WifiDiscovery, AnAnswerOnTheThirdTry) {
    REQUIRE_PRIVATE_NETWORK();
    // With ignore_pings=2 the first two pings go unanswered; 3 x 500 ms pauses plus 2 x 500 ms
    // waits make 2500 ms, checked as 2400 to leave slack, and all three pings appear in the log.
    DeviceBench bench("ignore_pings=2");
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    auto start = Clock::now();
    EXPECT_EQ(discoverDevice(state), addressOf(127, 0, 0, 1));
    // Three pauses of 500 ms and two unanswered waits of 500 ms.
    EXPECT_GE(msSince(start), 2400);
    EXPECT_EQ(companion.log().size(), 3u);
}

TEST(WifiDiscovery, WithoutAnswerTheAddressFoundEarlierIsUsedAgain) {
    REQUIRE_PRIVATE_NETWORK();
    // No Companion runs here, so nothing answers: with no earlier address the result is 0, and
    // once lastDeviceAddress is set that address is returned instead.
    DeviceState state;
    EXPECT_EQ(discoverDevice(state), 0u);
    state.lastDeviceAddress = addressOf(127, 0, 0, 1);
    EXPECT_EQ(discoverDevice(state), addressOf(127, 0, 0, 1));
}

TEST(WifiDetection, GreetingGivesNameRootAndList) {
    REQUIRE_PRIVATE_NETWORK();
    const std::vector<std::string> expected = {"Music/",
                                               "nuv-basic/",
                                               "nuv-basic/data/",
                                               "nuv-basic/databases/",
                                               "nuv-basic/source/",
                                               "Music/tune.txt",
                                               "nuv-basic/data/ding.wav",
                                               "nuv-basic/data/level one.txt",
                                               "nuv-basic/data/logo.png",
                                               "nuv-basic/databases/readme.txt",
                                               "nuv-basic/source/demo.bas",
                                               "nuv-basic/source/helpers.bas"};
    // Each setting combines plain or full greeting with LF or CRLF replies; all four must yield
    // the same name, root and list, with directories listed before files.
    for (const char* settings : {"greeting=plain", "greeting=full", "greeting=full\nreply_crlf=1",
                                 "greeting=plain\nreply_crlf=1"}) {
        DeviceBench bench(settings);
        Companion companion(bench.path("device"), bench.path("state"));
        ASSERT_TRUE(companion.ready());
        DeviceState state;
        DeviceContext wifi = bench.context(kConnectionWifi);
        EXPECT_EQ(detectDevice(wifi, state), "Acme falcon") << settings;
        listDevice(wifi, state);
        EXPECT_EQ(state.deviceStorageRoot, "/sdcard/") << settings;
        EXPECT_EQ(state.deviceFiles, expected) << settings;
        // The Companion logs the greeting together with this host's name, so the greeting is shown
        // to carry it.
        EXPECT_TRUE(logHas(companion.log(), "greeting " + net::hostName())) << settings;
    }
}

TEST(WifiDetection, AGreetingLeftOpenFailsAfter500ms) {
    REQUIRE_PRIVATE_NETWORK();
    DeviceBench bench("hold_greeting=1");
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    auto start = Clock::now();
    // With hold_greeting=1 the connection stays open without data; the 950 ms floor is 500 + 500
    // ms less slack, and the 1800 ms ceiling is below the 500 + 1500 ms the Companion holds, so
    // greetDevice must give up by itself.
    EXPECT_EQ(greetDevice(state), "");
    long long ms = msSince(start);
    // 500 ms before the broadcast, then 500 ms without data; the stand-in
    // would hold the connection for 1500 ms.
    EXPECT_GE(ms, 950);
    EXPECT_LT(ms, 1800);
    EXPECT_EQ(state.wifiReply, "");
}

TEST(WifiDetection, AGreetingThatNeverEndsFailsAtItsLimit) {
    REQUIRE_PRIVATE_NETWORK();
    // The stand-in sends the greeting's first lines, then filler until the
    // wizard hangs up (or, for a wizard without a limit, well past it).
    DeviceBench bench("flood_greeting=1");
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    state.wifiReply = "stale";
    // With flood_greeting=1 the reply grows past its limit, so greetDevice returns an empty name.
    std::string name = greetDevice(state);
    EXPECT_TRUE(name.empty()) << name.size();
    // A failed greeting leaves the earlier reply alone.
    EXPECT_TRUE(state.wifiReply == "stale") << state.wifiReply.size();
}

// Runs without a network: listDevice works only from state.wifiReply, given a context with two
// empty strings.
TEST(WifiDetection, NoReplyLinesMeansNoRoot) {
    DeviceState state;
    state.wifiReply = "";
    listDevice(DeviceContext{"", "", kConnectionWifi}, state);
    EXPECT_EQ(state.deviceStorageRoot, "");
    // The first line, "/sdcard/", becomes the root rather than an entry, and the repeated
    // "nuv-basic/" is listed once.
    state.wifiReply = "/sdcard/\nnuv-basic/\nnuv-basic/\nnuv-basic/source/x.bas\n";
    listDevice(DeviceContext{"", "", kConnectionWifi}, state);
    EXPECT_EQ(state.deviceFiles,
              (std::vector<std::string>{"nuv-basic/", "nuv-basic/source/x.bas"}));
}

TEST(WifiFetch, DownloadsANameWithBlanks) {
    REQUIRE_PRIVATE_NETWORK();
    DeviceBench bench;
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    state.deviceStorageRoot = "/sdcard/";
    DeviceContext wifi = bench.context(kConnectionWifi);
    // The relative name gains the "/sdcard/" root, and the local copy must match the device file
    // byte for byte, blank in the name included.
    EXPECT_TRUE(fetchFile(wifi, state, "nuv-basic/data/level one.txt", wifi.homeDirectory));
    EXPECT_EQ(bench.read("home/nuv-basic/data/level one.txt"),
              bench.read("device/storage/sdcard/nuv-basic/data/level one.txt"));
    EXPECT_TRUE(logHas(companion.log(), "download /sdcard/nuv-basic/data/level one.txt 59"));
}

TEST(WifiFetch, AFailedDownloadWritesNoFile) {
    REQUIRE_PRIVATE_NETWORK();
    // With empty_downloads=1 every download answers empty, so both fetches fail even after their
    // one repeat.
    DeviceBench bench("empty_downloads=1");
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    state.deviceStorageRoot = "/sdcard/";
    DeviceContext wifi = bench.context(kConnectionWifi);
    bench.write("home/nuv-basic/source/demo.bas", "local copy");
    EXPECT_FALSE(fetchFile(wifi, state, "nuv-basic/source/demo.bas", wifi.homeDirectory));
    EXPECT_FALSE(fetchFile(wifi, state, "nuv-basic/source/none.bas", wifi.homeDirectory));
    // A failed fetch leaves the existing local file as it was and creates none for the missing
    // one.
    EXPECT_EQ(bench.read("home/nuv-basic/source/demo.bas"), "local copy");
    EXPECT_FALSE(bench.has("home/nuv-basic/source/none.bas"));
    // The request was repeated once on the same connection.
    EXPECT_TRUE(logHas(companion.log(), "repeated <</sdcard/nuv-basic/source/demo.bas"));
}

// Counts log lines starting with "ping ", one per discovery attempt that reached the Companion.
size_t pingsIn(const std::vector<std::string>& log) {
    return std::count_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.rfind("ping ", 0) == 0; });
}

// Each discovery begins with a 500 ms pause: a copy looks for the device
// once and reuses the address that answered, and looks again only after a
// transfer failed (the device may have moved to another address).
TEST(WifiCopy, TheDeviceIsLookedForOncePerCopy) {
    REQUIRE_PRIVATE_NETWORK();
    DeviceBench bench;
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    DeviceState state;
    state.deviceName = "Acme falcon";
    state.deviceStorageRoot = "/sdcard/";
    DeviceContext wifi = bench.context(kConnectionWifi);
    // One copy of five entries must cost exactly one ping; the third posted event reports
    // MsgCopyFinished with 1.
    CopyJob job{"nuv-basic/source/demo.bas",
                {"0nuv-basic/data/", "0nuv-basic/data/logo.png", "0nuv-basic/data/ding.wav",
                 "0nuv-basic/data/level one.txt", "0nuv-basic/source/helpers.bas"},
                {}};
    copyProjectFromDevice(wifi, state, job, postedDeviceEvents());
    EXPECT_EQ(bench.posted()[2], std::make_pair(unsigned(MsgCopyFinished), intptr_t(1)));
    EXPECT_EQ(pingsIn(companion.log()), 1u);
    EXPECT_EQ(bench.read("home/nuv-basic/data/ding.wav"),
              bench.read("device/storage/sdcard/nuv-basic/data/ding.wav"));

    // A transfer that fails: one discovery more, and the file asked again.
    copyProjectFromDevice(wifi, state,
                          CopyJob{"nuv-basic/source/demo.bas", {"0nuv-basic/data/gone.png"}, {}},
                          postedDeviceEvents());
    std::vector<std::string> log = companion.log();
    // The second copy pings once at its start and once more after the failed transfer, 3 in total,
    // and asks for gone.png twice.
    EXPECT_EQ(pingsIn(log), 3u);
    EXPECT_EQ(
        std::count(log.begin(), log.end(), "download /sdcard/nuv-basic/data/gone.png missing"), 2);
}

TEST(WifiCopy, AHostileListingNeverWritesOutsideTheHomeDirectory) {
    REQUIRE_PRIVATE_NETWORK();
    for (const char* settings :
         {"greeting=plain\nplain_list=hostile.txt", "greeting=full\nlisting=hostile.txt"}) {
        DeviceBench bench(settings);
        // "full" picks between two listing formats carrying the same kinds of entries: parent
        // steps, absolute paths, drive letters and backslashes.
        bool full = std::string(settings).find("full") != std::string::npos;
        bench.write("device/hostile.txt",
                    full ? "/sdcard/:\n"
                           "drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 nuv-basic\n"
                           "-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15 ../evil.bat\n\n"
                           "/sdcard//nuv-basic:\n"
                           "-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15 C:\\evil.bat\n"
                           "-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15 ok.bas\n"
                         : "nuv-basic/\n../evil.bat\n/etc/evil.bat\nnuv-basic\\..\\..\\evil.bat\n"
                           "C:/evil.bat\nnuv-basic/../../evil.bat\nnuv-basic/ok.bas\n");
        Companion companion(bench.path("device"), bench.path("state"));
        ASSERT_TRUE(companion.ready());
        DeviceState state;
        DeviceContext wifi = bench.context(kConnectionWifi);
        state.deviceName = detectDevice(wifi, state);
        listDevice(wifi, state);
        // Names Windows forbids are listed, to be shown as not selectable;
        // no entry names a place outside the storage root.
        EXPECT_EQ(state.deviceFiles,
                  full ? (std::vector<std::string>{"nuv-basic/", "nuv-basic/C:\\evil.bat",
                                                   "nuv-basic/ok.bas"})
                       : (std::vector<std::string>{"nuv-basic/", "nuv-basic\\..\\..\\evil.bat",
                                                   "C:/evil.bat", "nuv-basic/ok.bas"}))
            << settings;
        // isCopyablePath must be false exactly for the entries containing ":" or "\\".
        for (const std::string& f : state.deviceFiles)
            EXPECT_EQ(isCopyablePath(f), f.find_first_of(":\\") == std::string::npos) << f;
        // Asking for "../evil.bat" ends the copy with -1 after MsgCopyingFiles, yet demo.bas is
        // still written under home and nothing named evil.bat appears at the bench root.
        copyProjectFromDevice(wifi, state,
                              CopyJob{"nuv-basic/source/demo.bas", {"0../evil.bat"}, {}},
                              postedDeviceEvents());
        EXPECT_EQ(bench.posted(), (Posted{{MsgDeviceFound, 0},
                                          {MsgCopyingFiles, 0},
                                          {MsgCopyFinished, -1},
                                          {MsgReleaseWorker, 0}}))
            << settings;
        EXPECT_TRUE(bench.has("home/nuv-basic/source/demo.bas"));
        EXPECT_FALSE(bench.has("evil.bat"));
    }
}

TEST(WifiInstall, UploadOf2500Bytes) {
    REQUIRE_PRIVATE_NETWORK();
    DeviceBench bench;
    Companion companion(bench.path("device"), bench.path("state"));
    ASSERT_TRUE(companion.ready());
    std::string apk(2500, 'A');
    // i % 251 gives a byte pattern whose period does not divide the 1024-byte slices, so a
    // misplaced or repeated slice changes the stored upload.
    for (size_t i = 0; i < apk.size(); ++i)
        apk[i] = static_cast<char>(i % 251);
    bench.write("home/Demo.apk", apk);
    DeviceState state;
    installApk(bench.context(kConnectionWifi), state,
               InstallJob{bench.path("home/Demo.apk"), "com.acme.demo"}, postedDeviceEvents());
    EXPECT_EQ(bench.posted(),
              (Posted{{MsgInstallStarted, 0}, {MsgInstallFinished, 1}, {MsgReleaseWorker, 0}}));
    EXPECT_EQ(state.installStatus, "");
    EXPECT_EQ(bench.read("state/upload.bin"), apk);
    auto log = companion.log();
    ASSERT_FALSE(log.empty());
    std::string last = log.back();
    // The Companion's last log line ends in the pause it measured before the data; the number
    // after the last blank must be at least 950 ms.
    EXPECT_EQ(last.rfind("upload 2500 received 2500 pause_ms ", 0), 0u) << last;
    EXPECT_GE(std::atoi(last.substr(last.rfind(' ') + 1).c_str()), 950) << last;
}

// No Companion is started, so discovery finds nothing and the install ends with MsgInstallFinished
// 0 and the transfer error text in installStatus.
TEST(WifiInstall, NoDeviceIsATransferError) {
    REQUIRE_PRIVATE_NETWORK();
    DeviceBench bench;
    bench.write("home/Demo.apk", "PK");
    DeviceState state;
    installApk(bench.context(kConnectionWifi), state,
               InstallJob{bench.path("home/Demo.apk"), "com.acme.demo"}, postedDeviceEvents());
    EXPECT_EQ(bench.posted(),
              (Posted{{MsgInstallStarted, 0}, {MsgInstallFinished, 0}, {MsgReleaseWorker, 0}}));
    EXPECT_EQ(state.installStatus, "Error during WiFi transfer");
}

} // namespace
} // namespace tansy
