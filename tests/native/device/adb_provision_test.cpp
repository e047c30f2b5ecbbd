// adb on first need: the checksum, the members taken out of the archive, and
// the decisions of the offer, with the user's answers and the download
// played by the test.
#include "common/sha256.h"
#include "common/zip_members.h"
#include "device/adb_provision.h"
#include "scratch_folder.h"
#include "small_zip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace tansy {
namespace {

using testing::makeZip;
using testing::platformToolsZip;
using testing::ScratchFolder;

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 64 bytes exactly: the padding takes a block of its own.
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha256Hex(c.input), c.digest) << c.input.size();
}

TEST(Sha256, ComparisonIgnoresCaseButNotLengthOrDigits) {
    const std::string d = sha256Hex("abc");
    std::string upper = d;
    for (char& ch : upper)
        ch = static_cast<char>(toupper(ch));
    EXPECT_TRUE(sameSha256(upper, d));
    EXPECT_FALSE(sameSha256(d.substr(1), d));
    EXPECT_FALSE(sameSha256(sha256Hex("abd"), d));
    EXPECT_FALSE(sameSha256(std::string(64, 'g'), std::string(64, 'g')));
}

TEST(ZipMembers, ReadsStoredAndDeflatedMembers) {
    const std::string big(70000, 'z');
    const std::string archive = makeZip(
        {{"a/stored.txt", "plain", false}, {"a/packed.bin", big, true}, {"empty", "", false}});
    std::string content, problem;
    ASSERT_TRUE(readZipMember(archive, "a/stored.txt", content, problem)) << problem;
    EXPECT_EQ(content, "plain");
    ASSERT_TRUE(readZipMember(archive, "a/packed.bin", content, problem)) << problem;
    EXPECT_EQ(content, big);
    ASSERT_TRUE(readZipMember(archive, "empty", content, problem)) << problem;
    EXPECT_EQ(content, "");
}

TEST(ZipMembers, RefusesWhatCannotBeReadWithAReason) {
    const std::string good = makeZip({{"one", std::string(4000, 'o'), true}, {"two", "2", false}});
    std::string flipped = good;
    flipped[40] = static_cast<char>(flipped[40] ^ 0x55); // inside the first member's data
    std::string encrypted = good;
    encrypted[good.size() - 22 - (46 + 3) * 2 + 8] = 1; // the first central entry's flags
    struct Case {
        const char* what;
        std::string archive;
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing member", good, "three", "holds no three"},
        {"cut in the middle", good.substr(0, good.size() / 2), "one", "end is missing"},
        {"cut in the end record", good.substr(0, good.size() - 5), "one", "end is missing"},
        {"no archive at all", "hello", "one", "end is missing"},
        {"damaged data", flipped, "one", "damaged"},
        {"encrypted", encrypted, "one", "encrypted"},
    };
    for (const Case& c : cases) {
        std::string content = "left over", problem;
        EXPECT_FALSE(readZipMember(c.archive, c.name, content, problem)) << c.what;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ(content, "") << c.what;
    }
}

TEST(AdbProvision, PinComesFromTheSettingsOrTheDefault) {
    PlatformToolsPin pin = platformToolsPin("");
    EXPECT_EQ(pin.url, kPlatformToolsUrl);
    EXPECT_EQ(pin.sha256, kPlatformToolsSha256);
    pin = platformToolsPin("[Config]\r\nplatform_tools_url=http://tools.example.com/pt.zip\r\n"
                           "platform_tools_sha256= \r\n");
    EXPECT_EQ(pin.url, "http://tools.example.com/pt.zip");
    EXPECT_EQ(pin.sha256, kPlatformToolsSha256);
}

TEST(AdbProvision, FindsAdbOnTheSearchPath) {
    const std::set<std::string> present = {"C:\\tools\\adb.exe", "D:\\My adb\\adb.exe"};
    auto exists = [&](const std::string& p) { return present.count(p) > 0; };
    struct Case {
        const char* path;
        const char* found;
    } cases[] = {
        {"", ""},
        {"C:\\windows;C:\\tools", "C:\\tools\\"},
        {"C:\\windows;;C:\\tools\\", "C:\\tools\\"},
        {"\"D:\\My adb\";C:\\tools", "D:\\My adb\\"},
        {" D:\\My adb ;C:\\tools", "D:\\My adb\\"},
        {"C:\\windows;C:\\system", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findAdbOnPath(c.path, exists), c.found) << c.path;
}

TEST(AdbProvision, PlatformToolsFollowTheToolsFolderOnThePath) {
    EXPECT_EQ(
        pathWithToolFolders("C:\\P\\tools", "C:\\L\\pt\\", "", "C:\\w;C:\\P\\tools;c:\\l\\PT"),
        "C:\\P\\tools;C:\\L\\pt\\;C:\\w");
    EXPECT_EQ(pathWithToolFolders("C:\\P\\tools", "C:\\L\\pt\\", "D:\\adb\\", "C:\\w"),
              "C:\\P\\tools;C:\\L\\pt\\;D:\\adb\\;C:\\w");
    // No platform-tools folder yet: nothing stands for it.
    EXPECT_EQ(pathWithToolFolders("C:\\P\\tools", "", "", "C:\\w;C:\\P\\tools"),
              "C:\\P\\tools;C:\\w");
    // Made again in the same process, the path does not grow.
    const std::string once = pathWithToolFolders("T", "P", "A", "X;Y");
    EXPECT_EQ(pathWithToolFolders("T", "P", "A", once), once);
}

TEST(AdbProvision, UnpacksOnlyTheArchiveWithThePinnedChecksum) {
    const std::string archive = platformToolsZip();
    UnpackedTools tools;
    std::string problem;
    ASSERT_TRUE(unpackPlatformTools(archive, sha256Hex(archive), tools, problem)) << problem;
    std::map<std::string, std::string> got(tools.files.begin(), tools.files.end());
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(got["adb.exe"], std::string(5000, 'A'));
    EXPECT_EQ(got["AdbWinUsbApi.dll"], "usb api bytes");
    EXPECT_EQ(tools.files.back().first, "adb.exe"); // written last

    std::string tampered = archive;
    tampered[100] = static_cast<char>(tampered[100] ^ 1);
    EXPECT_FALSE(unpackPlatformTools(tampered, sha256Hex(archive), tools, problem));
    EXPECT_NE(problem.find("SHA-256"), std::string::npos) << problem;
    EXPECT_TRUE(tools.files.empty());

    // The pinned archive itself lacks adb.exe (a wrong pin in the settings).
    const std::string withoutAdb = platformToolsZip(false);
    EXPECT_FALSE(unpackPlatformTools(withoutAdb, sha256Hex(withoutAdb), tools, problem));
    EXPECT_NE(problem.find("holds no platform-tools/adb.exe"), std::string::npos) << problem;
    EXPECT_TRUE(tools.files.empty());
}

// The offer with every answer played by the test.
struct OfferPlay {
    ScratchFolder scratch;
    AdbPlaces places;
    std::string path = "C:\\windows";
    std::set<std::string> extraFiles;
    AdbChoice answer = AdbChoice::Download;
    std::string served;
    bool downloadWorks = true;
    std::string chosenAdb;
    std::vector<std::string> asked, told, urls;
    std::map<std::string, std::string> kept;

    OfferPlay() {
        places.toolsFolder = "C:\\P\\tools\\";
        places.settingsFolder = scratch.path();
    }
    std::string toolsFolder() const { return platformToolsFolder(places.settingsFolder); }
    bool run() {
        AdbOfferSeams s;
        s.ask = [&](const std::string& text) {
            asked.push_back(text);
            return answer;
        };
        s.download = [&](const std::string& url, std::string& bytes) {
            urls.push_back(url);
            bytes = served;
            return downloadWorks;
        };
        s.chooseOwnAdb = [&] { return chosenAdb; };
        s.tell = [&](const std::string& text) { told.push_back(text); };
        s.fileExists = [&](const std::string& p) {
            if (extraFiles.count(p)) return true;
            std::string unix = p;
            for (char& c : unix)
                if (c == '\\') c = '/';
            return p.rfind(places.settingsFolder, 0) == 0 && std::filesystem::exists(unix);
        };
        s.path = [&] { return path; };
        s.setPath = [&](const std::string& p) { path = p; };
        s.keep = [&](std::string_view k, std::string_view v) { kept[std::string(k)] = v; };
        return provideAdb(places, s);
    }
    bool unpackedAnything() const {
        std::string folder = toolsFolder();
        for (char& c : folder)
            if (c == '\\') c = '/';
        return std::filesystem::exists(folder) && !std::filesystem::is_empty(folder);
    }
};

TEST(AdbOffer, AdbAlreadyOnThePathAsksNothing) {
    OfferPlay play;
    play.extraFiles = {"C:\\windows\\adb.exe"};
    EXPECT_TRUE(play.run());
    EXPECT_TRUE(play.asked.empty());
    EXPECT_TRUE(play.urls.empty());
}

TEST(AdbOffer, DownloadsChecksUnpacksAndPutsItOnThePath) {
    OfferPlay play;
    play.served = platformToolsZip();
    play.places.iniText = "[Config]\r\nplatform_tools_url=http://tools.example.com/pt.zip\r\n"
                          "platform_tools_sha256=" +
                          sha256Hex(play.served) + "\r\n";
    ASSERT_TRUE(play.run());
    ASSERT_EQ(play.asked.size(), 1u);
    EXPECT_NE(play.asked[0].find(kPlatformToolsTermsPage), std::string::npos);
    EXPECT_NE(play.asked[0].find(play.toolsFolder()), std::string::npos);
    EXPECT_EQ(play.urls, std::vector<std::string>{"http://tools.example.com/pt.zip"});
    EXPECT_TRUE(play.told.empty());
    for (const char* f : {"adb.exe", "AdbWinApi.dll", "AdbWinUsbApi.dll", "NOTICE.txt"})
        EXPECT_TRUE(play.scratch.has(std::string("platform-tools/") + f)) << f;
    EXPECT_FALSE(play.scratch.has("platform-tools/fastboot.exe"));
    EXPECT_EQ(play.path, "C:\\P\\tools\\;" + play.toolsFolder() + ";C:\\windows");

    // The next time (another start, the same path as before) nothing is asked.
    OfferPlay again;
    again.places.settingsFolder = play.places.settingsFolder;
    EXPECT_TRUE(again.run());
    EXPECT_TRUE(again.asked.empty());
    EXPECT_EQ(again.path, "C:\\P\\tools\\;" + play.toolsFolder() + ";C:\\windows");
}

TEST(AdbOffer, EveryFailedDownloadWritesNothingAndSaysWhy) {
    const std::string good = platformToolsZip();
    std::string tampered = good;
    tampered[200] = static_cast<char>(tampered[200] ^ 1);
    const std::string noAdb = platformToolsZip(false);
    struct Case {
        const char* what;
        std::string served;
        std::string pinned;
        bool works;
        const char* reason;
    } cases[] = {
        {"tampered", tampered, sha256Hex(good), true, "SHA-256"},
        {"truncated", good.substr(0, good.size() - 100), sha256Hex(good), true, "SHA-256"},
        {"interrupted", good.substr(0, 10), sha256Hex(good), false, "failed or was interrupted"},
        {"pinned archive without adb", noAdb, sha256Hex(noAdb), true,
         "holds no platform-tools/adb.exe"},
    };
    for (const Case& c : cases) {
        OfferPlay play;
        play.served = c.served;
        play.downloadWorks = c.works;
        play.places.iniText = "[Config]\r\nplatform_tools_sha256=" + c.pinned + "\r\n";
        EXPECT_FALSE(play.run()) << c.what;
        ASSERT_EQ(play.told.size(), 1u) << c.what;
        EXPECT_NE(play.told[0].find(c.reason), std::string::npos) << c.what << ": " << play.told[0];
        EXPECT_FALSE(play.unpackedAnything()) << c.what;
        EXPECT_EQ(play.path, "C:\\windows") << c.what;
        EXPECT_EQ(play.urls, std::vector<std::string>{kPlatformToolsUrl}) << c.what;
    }
}

TEST(AdbOffer, NotNowDownloadsNothing) {
    OfferPlay play;
    play.answer = AdbChoice::NotNow;
    EXPECT_FALSE(play.run());
    EXPECT_TRUE(play.urls.empty());
    EXPECT_TRUE(play.told.empty());
    EXPECT_FALSE(play.unpackedAnything());
}

TEST(AdbOffer, TheUsersOwnAdbGoesOnThePathAndIsRemembered) {
    OfferPlay play;
    play.answer = AdbChoice::OwnAdb;
    play.chosenAdb = "D:\\sdk\\platform-tools\\adb.exe";
    play.extraFiles = {play.chosenAdb};
    ASSERT_TRUE(play.run());
    EXPECT_TRUE(play.urls.empty());
    EXPECT_EQ(play.kept[kOwnAdbFolderKey], "D:\\sdk\\platform-tools\\");
    EXPECT_EQ(play.path,
              "C:\\P\\tools\\;" + play.toolsFolder() + ";D:\\sdk\\platform-tools\\;C:\\windows");

    struct Case {
        const char* chosen;
        bool exists;
    } refused[] = {{"", false}, {"D:\\sdk\\fastboot.exe", true}, {"D:\\gone\\adb.exe", false}};
    for (const Case& c : refused) {
        OfferPlay other;
        other.answer = AdbChoice::OwnAdb;
        other.chosenAdb = c.chosen;
        if (c.exists) other.extraFiles = {c.chosen};
        EXPECT_FALSE(other.run()) << c.chosen;
        EXPECT_TRUE(other.kept.empty()) << c.chosen;
        EXPECT_EQ(other.path, "C:\\windows") << c.chosen;
    }
}

} // namespace
} // namespace tansy
