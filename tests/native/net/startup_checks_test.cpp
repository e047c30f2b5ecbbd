// The start-up checks' flow against a fake world: files in a map, scripted
// downloads and answers, a recorded list of what was shown and started.
#include "common/md5.h"
#include "net/startup_checks.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace tansy {
namespace {

const char kInstall[] = "C:\\Tansy\\";
const char kSettings[] = "C:\\Users\\me\\AppData\\Local\\TansyAPK\\";
const char kDescriptorUrl[] = "https://update.example.com/NUV/tansy-apk/lastversion.dat";
const char kUpdaterUrl[] = "http://update.example.com/NUV/tansy-apk/updater.x";
const char kVersionPageUrl[] = "https://nuv.example.com/nuv-basic/android/NUV-BASIC/view";
const char kJava8[] =
    "java version \"1.8.0_101\"\r\nJava(TM) SE Runtime Environment (build 1.8.0_101-b13)";

std::string apkBytes(const std::string& tag) {
    return std::string("PK\x03\x04", 4) + tag + std::string("PK\x05\x06", 4) +
           std::string(18, '\0');
}

std::string page(const std::string& version) {
    return "<html><div id=\"versions\"><a title=\"" + version + "\">" + version + "</a></div>";
}

struct FakeWorld {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> texts;    // downloadToText by URL
    std::map<std::string, std::string> fileUrls; // downloadToFile by URL
    std::deque<std::string> updaterBodies;       // successive httpGet answers
    std::deque<int> answers;                     // successive box answers; 0 when out
    std::vector<std::pair<std::string, unsigned>> boxes;
    std::vector<std::pair<std::string, std::string>> opened;
    std::vector<std::string> commands;
    std::vector<long long> expectedSizes;
    std::vector<std::pair<std::string, std::string>> recorded;
    std::string javaOutput = kJava8;
    std::string manifest; // what "apkweld manifest" prints
    bool toolsFolderReadOnly = false;
    bool placingFails = false; // putting a file in place fails (a full disk)
    long long now = 100000;

    CheckServices services() {
        CheckServices s;
        s.downloadToText = [this](const std::string& url) {
            auto it = texts.find(url);
            return it == texts.end() ? std::string() : it->second;
        };
        s.downloadToFile = [this](const std::string& url, const std::string& file) {
            auto it = fileUrls.find(url);
            if (it == fileUrls.end()) return false;
            files[file] = it->second;
            return true;
        };
        s.httpGet = [this](const std::string& url, std::string& body, long long expected) {
            body.clear();
            expectedSizes.push_back(expected);
            if (url != kUpdaterUrl &&
                url != "http://update.example.com/NUV/tansy-apk/test/updater.x")
                return -1.0;
            if (updaterBodies.empty()) return -1.0;
            body = updaterBodies.front();
            updaterBodies.pop_front();
            return 0.25;
        };
        s.ask = [this](const std::string& text, unsigned style) {
            boxes.emplace_back(text, style);
            if (answers.empty()) return 0;
            int a = answers.front();
            answers.pop_front();
            return a;
        };
        s.label = [](int n) { return "L" + std::to_string(n); };
        s.shellOpen = [this](const std::string& file, const std::string& params) {
            opened.emplace_back(file, params);
            return true;
        };
        s.run = [this](const char* command, const std::string& folder) {
            commands.push_back(command + std::string(" @ ") + folder);
        };
        s.runCaptured = [this](const char* command, const std::string& folder) {
            commands.push_back(command + std::string(" @ ") + folder);
            if (command == std::string("apkweld manifest Basic.apk"))
                return files.count(folder + "Basic.apk") ? manifest : std::string();
            return command == std::string("java -version") ? javaOutput : std::string();
        };
        s.pumpWait = [this](int ms) { now += ms; };
        s.nowMs = [this] { return now; };
        s.localTime = [] { return LocalTime{2026, 12, 14, 9, 35, 7}; };
        s.fileExists = [this](const std::string& p) { return files.count(p) > 0; };
        s.deleteFile = [this](const std::string& p) {
            if (toolsFolderReadOnly && p.rfind(std::string(kInstall) + "tools\\", 0) == 0) return;
            files.erase(p);
        };
        s.writeFile = [this](const std::string& p, std::string_view bytes) {
            files[p] = std::string(bytes);
            return true;
        };
        s.readFile = [this](const std::string& p) {
            auto it = files.find(p);
            return it == files.end() ? std::string() : it->second;
        };
        s.copyFile = [this](const std::string& from, const std::string& to) {
            if (!files.count(from)) return false;
            files[to] = files[from];
            return true;
        };
        s.replaceFile = [this](const std::string& from, const std::string& to) {
            if (placingFails || !files.count(from)) return false;
            if (toolsFolderReadOnly && to.rfind(std::string(kInstall) + "tools\\", 0) == 0)
                return false;
            files[to] = files[from];
            return true;
        };
        s.makeFolder = [](const std::string&) { return true; };
        s.recordBaseApk = [this](const std::string& v, const std::string& c) {
            recorded.emplace_back(v, c);
        };
        return s;
    }
};

class StartupChecks : public ::testing::Test {
  protected:
    StartupChecks() {
        context.installFolder = kInstall;
        context.settingsFolder = kSettings;
        context.programName = "TansyAPK";
        context.tempFolder = "C:\\Temp";
        context.toolFiles = {"tools\\adb.exe", "tools\\apkweld.exe", "tools\\Basic.apk"};
        for (const std::string& row : context.toolFiles)
            world.files[kInstall + row] = row;
        world.files[apk()] = apkBytes("shipped");
        context.nuvVersion = "v01.88.01";
        context.nuvChecksum = md5Hex(world.files[apk()]);
    }
    std::string apk() const { return std::string(kInstall) + "tools\\Basic.apk"; }
    ChecksOutcome runChecks() {
        CheckServices s = world.services();
        return runEnvironmentChecks(s, context, t0);
    }
    void offerUpdate(const std::string& mandatory, const std::string& updater,
                     const std::string& digest) {
        world.texts[kDescriptorUrl] = "v2017-03-01;" + mandatory + ";" +
                                      std::to_string(updater.size()) + ";" + digest + "\r\n";
    }
    std::string updaterFile() const { return std::string(kSettings) + "TansyAPK-updater.exe"; }
    std::string infoFile() const { return std::string(kSettings) + "TansyAPK-updater.nfo"; }

    FakeWorld world;
    CheckContext context;
    long long t0 = 100000;
};

TEST_F(StartupChecks, NoNetworkPassesSilently) {
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    EXPECT_TRUE(world.boxes.empty());
    EXPECT_TRUE(world.opened.empty());
    EXPECT_EQ(t0, 100000);
    ASSERT_GE(world.commands.size(), 2u);
    EXPECT_EQ(world.commands[0], "adb kill-server @ ");
    EXPECT_EQ(world.commands[1], "java -version @ ");
    EXPECT_EQ(world.now, 100500); // the adb pause
    EXPECT_TRUE(world.recorded.empty());
}

TEST_F(StartupChecks, LeftoversOfASelfUpdateAreRemoved) {
    world.files[updaterFile()] = "old";
    world.files[infoFile()] = "C:\\Tansy\\\r\n";
    runChecks();
    EXPECT_FALSE(world.files.count(updaterFile()));
    EXPECT_FALSE(world.files.count(infoFile()));
}

TEST_F(StartupChecks, DescriptorsThatOfferNothing) {
    for (const char* text :
         {"<html>404</html>", "v2016-07-27;1;10;AB", "v2015-01-01;1;10;AB", ""}) {
        FakeWorld fresh;
        world = fresh;
        for (const std::string& row : context.toolFiles)
            world.files[kInstall + row] = row;
        world.files[apk()] = apkBytes("shipped");
        world.texts[kDescriptorUrl] = text;
        EXPECT_EQ(runChecks(), ChecksOutcome::Passed) << text;
        EXPECT_TRUE(world.boxes.empty()) << text;
    }
}

TEST_F(StartupChecks, OptionalUpdateDeclinedGoesOn) {
    offerUpdate("0", "UPD", md5Hex("UPD"));
    world.answers = {2};
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].first, "L1\rL3");
    EXPECT_EQ(world.boxes[0].second, 36u);
    EXPECT_EQ(t0, 100000 - 1000);
    EXPECT_TRUE(world.expectedSizes.empty());
    EXPECT_EQ(world.commands[0], "adb kill-server @ ");
}

TEST_F(StartupChecks, MandatoryUpdateDeclinedQuits) {
    offerUpdate("1", "UPD", md5Hex("UPD"));
    world.answers = {2};
    EXPECT_EQ(runChecks(), ChecksOutcome::Quit);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].first, "L1\rL2");
    EXPECT_TRUE(world.commands.empty());
}

TEST_F(StartupChecks, SameVersionIsOfferedInTestMode) {
    context.arguments = "-TESTUPDATE";
    world.texts["https://update.example.com/NUV/tansy-apk/test/lastversion.dat"] =
        "v2016-07-27;0;3;" + md5Hex("UPD");
    world.updaterBodies = {"UPD"};
    world.answers = {1};
    EXPECT_EQ(runChecks(), ChecksOutcome::Quit);
    EXPECT_EQ(world.files[updaterFile()], "UPD");
    ASSERT_EQ(world.opened.size(), 1u);
    EXPECT_EQ(world.opened[0], std::make_pair(updaterFile(), std::string("-TESTUPDATE")));
}

TEST_F(StartupChecks, AcceptedUpdateWritesAndStartsTheUpdater) {
    std::string updater(3000, 'u');
    offerUpdate("0", updater, md5Hex(updater));
    world.updaterBodies = {updater};
    world.answers = {0}; // the box closed: installs, as Yes does
    EXPECT_EQ(runChecks(), ChecksOutcome::Quit);
    EXPECT_EQ(world.expectedSizes, std::vector<long long>{3000});
    EXPECT_TRUE(world.files[updaterFile()] == updater);
    EXPECT_EQ(world.files[infoFile()], "C:\\Tansy\\\r\n");
    ASSERT_EQ(world.opened.size(), 1u);
    EXPECT_EQ(world.opened[0].first, updaterFile());
    EXPECT_TRUE(world.commands.empty()); // nothing after the updater has started
}

TEST_F(StartupChecks, LowerCaseDigestNeverMatches) {
    std::string updater = "UPDATER";
    std::string lower = md5Hex(updater);
    for (char& ch : lower)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    offerUpdate("0", updater, lower);
    world.updaterBodies = {updater, updater};
    world.answers = {1, 1, 2}; // Yes, Retry, Cancel
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    ASSERT_EQ(world.boxes.size(), 3u);
    EXPECT_EQ(world.boxes[1], std::make_pair(std::string("L5"), 21u));
    EXPECT_EQ(world.boxes[2], std::make_pair(std::string("L5"), 21u));
    EXPECT_FALSE(world.files.count(updaterFile()));
    EXPECT_TRUE(world.opened.empty());
}

TEST_F(StartupChecks, FailedDownloadRetriesThenCancelOfMandatoryQuits) {
    offerUpdate("1", "UPD", md5Hex("UPD"));
    world.updaterBodies = {}; // the first attempt fails
    world.answers = {1, 1};   // Yes, then Retry
    // The retry succeeds.
    CheckServices s = world.services();
    auto firstFails = [&, n = 0](const std::string& url, std::string& body,
                                 long long size) mutable {
        if (n++ == 0) {
            body = "partial";
            return -1.0;
        }
        body = "UPD";
        world.expectedSizes.push_back(size);
        return url.empty() ? -1.0 : 0.5;
    };
    s.httpGet = firstFails;
    EXPECT_EQ(runEnvironmentChecks(s, context, t0), ChecksOutcome::Quit);
    EXPECT_EQ(world.files[updaterFile()], "UPD");

    FakeWorld again;
    world = again;
    offerUpdate("1", "UPD", md5Hex("UPD"));
    world.answers = {1, 2}; // Yes, Cancel
    EXPECT_EQ(runChecks(), ChecksOutcome::Quit);
    EXPECT_TRUE(world.opened.empty());
    EXPECT_TRUE(world.commands.empty());
}

TEST_F(StartupChecks, TruncatedDescriptorNeverStartsAnything) {
    world.texts[kDescriptorUrl] = "v2017-03-01;0";
    world.updaterBodies = {""};
    world.answers = {1, 2};
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    EXPECT_EQ(world.expectedSizes, std::vector<long long>{0});
    ASSERT_FALSE(world.boxes.empty());
    EXPECT_EQ(world.boxes.back().first, "L5");
    EXPECT_TRUE(world.opened.empty());
}

// Nothing ordinary needs Java: whatever the probe finds, the checks go on
// without a word, and only note it for the about screen.
TEST_F(StartupChecks, JavaIsOnlyNoted) {
    struct Case {
        const char* output;
        bool found;
        const char* version;
    } cases[] = {
        {"'java' is not recognized as an internal or external command,", false, ""},
        {"java version \"1.6.0_45\"\r\nJava(TM) SE Runtime Environment", true, "1.6.0_45"},
        {"openjdk version \"17.0.2\"\r\nOpenJDK Runtime Environment (build 17.0.2+8)", true,
         "17.0.2"},
    };
    for (const Case& c : cases) {
        world.boxes.clear();
        world.opened.clear();
        world.javaOutput = c.output;
        context.javaFound = !c.found;
        EXPECT_EQ(runChecks(), ChecksOutcome::Passed) << c.output;
        EXPECT_TRUE(world.boxes.empty()) << c.output;
        EXPECT_TRUE(world.opened.empty()) << c.output;
        EXPECT_EQ(context.javaFound, c.found) << c.output;
        EXPECT_EQ(context.javaVersion, c.version) << c.output;
    }
}

TEST_F(StartupChecks, MissingToolsAreListedAndQuit) {
    world.files.erase(std::string(kInstall) + "tools\\adb.exe");
    world.files.erase(apk());
    EXPECT_EQ(runChecks(), ChecksOutcome::Quit);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0].second, 16u);
    EXPECT_NE(world.boxes[0].first.find("folder:\r- tools\\adb.exe\r- tools\\Basic.apk\r "),
              std::string::npos);
}

TEST_F(StartupChecks, NewerBaseApkDownloadedAndRecorded) {
    world.texts[kVersionPageUrl] = page("v01.90");
    std::string fresh = apkBytes("v01.90");
    world.fileUrls["https://nuv.example.com/artifact/download/nuv-basic/android/v01.90/Basic.apk"] =
        fresh;
    world.answers = {1};
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(world.boxes[0], std::make_pair(std::string("L6 v01.90\r\rL7"), 36u));
    EXPECT_EQ(world.files[apk()], fresh);
    ASSERT_EQ(world.recorded.size(), 1u); // the re-read finds the recorded digest
    EXPECT_EQ(world.recorded[0], std::make_pair(std::string("v01.90"), md5Hex(fresh)));
    EXPECT_EQ(context.nuvVersion, "v01.90");
    EXPECT_FALSE(world.files.count("C:\\Temp\\12-14-2026-09-35-07-Basic.apk"));
}

TEST_F(StartupChecks, NewerBaseApkDeclinedOrNotNewer) {
    world.texts[kVersionPageUrl] = page("v01.90");
    world.answers = {2};
    runChecks();
    EXPECT_EQ(world.boxes.size(), 1u);
    EXPECT_TRUE(world.recorded.empty());

    world.boxes.clear();
    world.texts[kVersionPageUrl] = page("v01.88.01");
    runChecks();
    EXPECT_TRUE(world.boxes.empty());
}

TEST_F(StartupChecks, BadBaseApkDownloadsLeaveTheOldOneInPlace) {
    const std::string url =
        "https://nuv.example.com/artifact/download/nuv-basic/android/v01.90/Basic.apk";
    std::string shipped = world.files[apk()];
    for (const std::string& bad :
         {std::string("<html>404 Not Found</html>"), apkBytes("v01.90").substr(0, 12)}) {
        world.texts[kVersionPageUrl] = page("v01.90");
        world.fileUrls[url] = bad;
        world.answers = {1};
        EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
        EXPECT_EQ(world.files[apk()], shipped);
        EXPECT_TRUE(world.recorded.empty());
        EXPECT_FALSE(world.files.count("C:\\Temp\\12-14-2026-09-35-07-Basic.apk"));
    }
    world.fileUrls.clear(); // the downloader fails outright
    world.answers = {1};
    runChecks();
    EXPECT_EQ(world.files[apk()], shipped);
}

TEST_F(StartupChecks, BaseApkThatCannotBeReplacedShowsLabel8) {
    world.texts[kVersionPageUrl] = page("v01.90");
    world.fileUrls["https://nuv.example.com/artifact/download/nuv-basic/android/v01.90/Basic.apk"] =
        apkBytes("v01.90");
    world.toolsFolderReadOnly = true;
    world.answers = {1, 1};
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.boxes[1], std::make_pair(std::string("L8"), 48u));
    EXPECT_TRUE(world.recorded.empty());
    EXPECT_FALSE(world.files.count("C:\\Temp\\12-14-2026-09-35-07-Basic.apk"));
}

TEST_F(StartupChecks, BaseApkThatCannotBePutInPlaceKeepsTheOldOne) {
    world.texts[kVersionPageUrl] = page("v01.90");
    world.fileUrls["https://nuv.example.com/artifact/download/nuv-basic/android/v01.90/Basic.apk"] =
        apkBytes("v01.90");
    std::string shipped = world.files[apk()];
    world.placingFails = true;
    world.answers = {1, 1};
    EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
    EXPECT_EQ(world.files[apk()], shipped);
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.boxes[1], std::make_pair(std::string("L8"), 48u));
    EXPECT_TRUE(world.recorded.empty());
    EXPECT_EQ(context.nuvVersion, "v01.88.01");
    EXPECT_FALSE(world.files.count("C:\\Temp\\12-14-2026-09-35-07-Basic.apk"));
}

TEST_F(StartupChecks, VersionPagesInAnotherFormOfferNothing) {
    for (const char* text : {"<html>maintenance</html>", "<div id=\"versions\"><a title=\"../x\">",
                             "<div id=\"versions\">"}) {
        world.texts[kVersionPageUrl] = text;
        EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
        EXPECT_TRUE(world.boxes.empty()) << text;
    }
}

TEST_F(StartupChecks, HandReplacedBaseApkIsReadFromItsManifest) {
    struct Case {
        const char* versionName;
        const char* recorded;
    } cases[] = {{"1.89", "v01.89"}, {"v2.0", "v2.0"}, {"1.88.01", "v01.88.01"}};
    for (const Case& c : cases) {
        world.files[apk()] = apkBytes(c.versionName);
        world.manifest = std::string("package: com.nuv.basic\r\nversionName: ") + c.versionName +
                         "\r\nversionCode: 188\r\n";
        world.recorded.clear();
        world.commands.clear();
        EXPECT_EQ(runChecks(), ChecksOutcome::Passed);
        const std::string folder = "C:\\Temp\\tansy-apk-12-14-2026-09-35-07\\";
        ASSERT_FALSE(world.commands.empty()) << c.versionName;
        EXPECT_EQ(world.commands.back(), "apkweld manifest Basic.apk @ " + folder);
        EXPECT_EQ(world.files[folder + "Basic.apk"], world.files[apk()]);
        ASSERT_EQ(world.recorded.size(), 1u) << c.versionName;
        EXPECT_EQ(world.recorded[0].first, c.recorded);
        EXPECT_EQ(world.recorded[0].second, md5Hex(world.files[apk()]));
        EXPECT_EQ(context.nuvChecksum, md5Hex(world.files[apk()]));
    }
}

TEST_F(StartupChecks, ManifestWithoutVersionChangesNothing) {
    // apkweld's answers for an APK without a version and for a file that is no APK.
    for (const char* output : {"package: x\r\nversionName: \r\nversionCode: \r\n",
                               "Not an APK (no end of central directory): Basic.apk\r\n", ""}) {
        world.files[apk()] = apkBytes("other");
        world.manifest = output;
        EXPECT_EQ(runChecks(), ChecksOutcome::Passed) << output;
        EXPECT_TRUE(world.recorded.empty()) << output;
        EXPECT_EQ(context.nuvVersion, "v01.88.01") << output;
    }
}

} // namespace
} // namespace tansy
