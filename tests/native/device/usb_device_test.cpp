#include "app/device_events_posted.h"
#include "device/device_access.h"
#include "device/listing.h"
#include "device_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tansy {
namespace {

using testing::DeviceBench;
using testing::Posted;

size_t countCalls(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST(BuildProperty, ValueRunsToTheLineEnd) {
    struct Case {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"a=1\r\nro.product.brand=B\r\nz=2", "ro.product.brand=", true, "B"},
        {"ro.product.device=D", "ro.product.device=", true, "D"},
        {"x\nro.product.device=D\nmore", "ro.product.device=", true, "D"},
        {"ro.product.brand=\r\n", "ro.product.brand=", true, ""},
        {"ro.product.Brand=B", "ro.product.brand=", false, ""},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(buildProperty(c.text, c.key, value), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(UsbDetection, NameFromTheDevicesPropertiesWithOneRetry) {
    struct Case {
        const char* settings;
        const char* name;
        size_t propertyReads;
    } cases[] = {
        {"", "Acme falcon", 1},
        {"unauthorized_calls=1", "Acme falcon", 2},
        {"unauthorized_calls=2", "", 2},
        {"present=0", "", 1},
        {"shell_crlf=0", "Acme falcon", 1},
        {"build_prop=garbage.txt", "", 1},
    };
    for (const Case& c : cases) {
        DeviceBench bench(c.settings);
        bench.write("device/garbage.txt", "\x01\x02ro.product.brand=\xff\xfe");
        DeviceState state;
        EXPECT_EQ(detectDevice(bench.context(kConnectionUsb), state), c.name) << c.settings;
        auto calls = bench.adbCalls();
        ASSERT_FALSE(calls.empty()) << c.settings;
        EXPECT_EQ(calls.front(), "kill-server") << c.settings;
        EXPECT_EQ(countCalls(calls, "shell cat /system/build.prop"), c.propertyReads) << c.settings;
    }
}

TEST(UsbDetection, MissingDeviceNameGivesEmptyText) {
    DeviceBench bench("device=");
    // An empty value still names the property; drop the line altogether.
    bench.write("device/device.ini", "brand=Acme\n");
    DeviceState state;
    EXPECT_EQ(detectDevice(bench.context(kConnectionUsb), state), "");
    EXPECT_EQ(detectDevice(bench.context(kConnectionComputerFolder), state), "");
}

TEST(UsbStorage, RootChoice) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<const char*> removed; // below device/storage
        const char* root;
    } cases[] = {
        {"both roots: /sdcard/ wins", {}, "/sdcard/"},
        {"only /mnt/sdcard/", {"sdcard"}, "/mnt/sdcard/"},
        {"none", {"sdcard", "mnt"}, ""},
    };
    for (const Case& c : cases) {
        DeviceBench bench;
        for (const char* r : c.removed)
            fs::remove_all(bench.path("device/storage/") + r);
        DeviceState state;
        state.deviceStorageRoot = "stale";
        findStorageRoot(bench.context(kConnectionUsb), state);
        EXPECT_EQ(state.deviceStorageRoot, c.root) << c.name;
        auto calls = bench.adbCalls();
        EXPECT_EQ(countCalls(calls, "shell echo $EXTERNAL_STORAGE"), *c.root ? 0u : 1u) << c.name;
    }
}

TEST(UsbStorage, ExternalStoragePathWhenNeitherUsualRootHoldsTheInterpreter) {
    namespace fs = std::filesystem;
    DeviceBench bench("external_storage=/storage/emulated/0///");
    fs::create_directories(bench.path("device/storage/storage/emulated"));
    fs::rename(bench.path("device/storage/sdcard"),
               bench.path("device/storage/storage/emulated/0"));
    fs::remove_all(bench.path("device/storage/mnt"));
    DeviceState state;
    listDevice(bench.context(kConnectionUsb), state);
    EXPECT_EQ(state.deviceStorageRoot, "/storage/emulated/0/");
    EXPECT_NE(
        std::find(state.deviceFiles.begin(), state.deviceFiles.end(), "nuv-basic/source/demo.bas"),
        state.deviceFiles.end());
}

TEST(UsbListing, ListsTheDemoDeviceWithoutItsAndroidFolder) {
    for (const char* style : {"ls_style=toybox", "ls_style=toolbox"}) {
        DeviceBench bench(style);
        DeviceState state;
        state.deviceFiles = {"stale"};
        listDevice(bench.context(kConnectionUsb), state);
        EXPECT_EQ(state.deviceStorageRoot, "/sdcard/");
        EXPECT_EQ(
            state.deviceFiles,
            (std::vector<std::string>{"Music/", "nuv-basic/", "nuv-basic/data/",
                                      "nuv-basic/databases/", "nuv-basic/source/", "Music/tune.txt",
                                      "nuv-basic/data/ding.wav", "nuv-basic/data/level one.txt",
                                      "nuv-basic/data/logo.png", "nuv-basic/databases/readme.txt",
                                      "nuv-basic/source/demo.bas", "nuv-basic/source/helpers.bas"}))
            << style;
    }
}

TEST(UsbListing, NoRootLeavesTheListAlone) {
    DeviceBench bench("present=0");
    DeviceState state;
    state.deviceFiles = {"kept"};
    listDevice(bench.context(kConnectionUsb), state);
    EXPECT_EQ(state.deviceStorageRoot, "");
    EXPECT_EQ(state.deviceFiles, std::vector<std::string>{"kept"});
}

TEST(UsbFetch, CopiesToTheSameRelativePlace) {
    DeviceBench bench;
    DeviceState state;
    state.deviceStorageRoot = "/sdcard/";
    DeviceContext usb = bench.context(kConnectionUsb);
    EXPECT_TRUE(fetchFile(usb, state, "nuv-basic/data/level one.txt", usb.homeDirectory));
    EXPECT_EQ(bench.read("home/nuv-basic/data/level one.txt"),
              bench.read("device/storage/sdcard/nuv-basic/data/level one.txt"));
    // Absolute: used as it stands, landing below its full path.
    EXPECT_TRUE(fetchFile(usb, state, "/mnt/sdcard/nuv-basic/source/old.bas", usb.homeDirectory));
    EXPECT_TRUE(bench.has("home/mnt/sdcard/nuv-basic/source/old.bas"));
    EXPECT_FALSE(fetchFile(usb, state, "nuv-basic/source/missing.bas", usb.homeDirectory));
    EXPECT_FALSE(bench.has("home/nuv-basic/source/missing.bas"));
    DeviceContext other = usb;
    other.connectionKind = kConnectionComputerFolder;
    EXPECT_FALSE(fetchFile(other, state, "nuv-basic/source/demo.bas", usb.homeDirectory));
}

TEST(UsbFetch, RefusesPathsThatWouldLeaveTheTarget) {
    DeviceBench bench;
    DeviceState state;
    state.deviceStorageRoot = "/sdcard/";
    DeviceContext usb = bench.context(kConnectionUsb);
    for (const char* p : {"../escape.bas", "nuv-basic/../../escape.bas", "/../escape.bas",
                          "nuv-basic\\..\\..\\escape.bas", "C:/escape.bas", "nuv-basic/", ""}) {
        EXPECT_FALSE(fetchFile(usb, state, p, usb.homeDirectory)) << p;
    }
    EXPECT_EQ(countCalls(bench.adbCalls(), "pull"), 0u);
    EXPECT_FALSE(bench.has("escape.bas"));
}

TEST(UsbFetch, PathsThatAdbEchoesNeverPassForItsTransferSummary) {
    // adb names both paths in its error messages; a path holding "bytes"
    // must not make a failed pull look copied.
    DeviceBench bench;
    DeviceState state;
    state.deviceStorageRoot = "/sdcard/";
    DeviceContext usb = bench.context(kConnectionUsb);
    EXPECT_FALSE(fetchFile(usb, state, "nuv-basic/source/bytes.bas", usb.homeDirectory));
    EXPECT_FALSE(bench.has("home/nuv-basic/source/bytes.bas"));
    bench.write("home/Bytes", "a file where the folder should be");
    EXPECT_FALSE(fetchFile(usb, state, "nuv-basic/source/demo.bas", bench.path("home/Bytes/")));
    EXPECT_TRUE(fetchFile(usb, state, "nuv-basic/source/demo.bas", bench.path("home/Bytes2/")));
}

TEST(UsbCopy, CopiesMainProgramThenEntriesAndReports) {
    DeviceBench bench;
    DeviceState state;
    bool analysed = false;
    CopyJob job{"nuv-basic/source/demo.bas",
                {"0nuv-basic/data/", "0nuv-basic/databases/", "1nuv-basic/data/level one.txt",
                 "0nuv-basic/data/logo.png"},
                [&] { analysed = true; }};
    copyProjectFromDevice(bench.context(kConnectionUsb), state, job, postedDeviceEvents());
    EXPECT_EQ(bench.posted(), (Posted{{MsgDeviceFound, 0},
                                      {MsgCopyingFiles, 0},
                                      {MsgCopyFinished, 1},
                                      {MsgReleaseWorker, 0}}));
    EXPECT_EQ(state.deviceName, "Acme falcon");
    EXPECT_EQ(state.deviceStorageRoot, "/sdcard/");
    EXPECT_TRUE(analysed);
    EXPECT_TRUE(bench.has("home/nuv-basic/source/demo.bas"));
    EXPECT_TRUE(bench.has("home/nuv-basic/databases"));
    EXPECT_EQ(bench.read("home/nuv-basic/data/logo.png"),
              bench.read("device/storage/sdcard/nuv-basic/data/logo.png"));
    // The main program first, then the files in the order of the list.
    std::vector<std::string> pulls;
    for (const std::string& call : bench.adbCalls())
        if (call.rfind("pull ", 0) == 0) pulls.push_back(call);
    ASSERT_EQ(pulls.size(), 3u);
    EXPECT_EQ(pulls[0].rfind("pull /sdcard/nuv-basic/source/demo.bas ", 0), 0u) << pulls[0];
    EXPECT_EQ(pulls[1].rfind("pull /sdcard/nuv-basic/data/level one.txt ", 0), 0u) << pulls[1];
    EXPECT_EQ(pulls[2].rfind("pull /sdcard/nuv-basic/data/logo.png ", 0), 0u) << pulls[2];
}

TEST(UsbCopy, FailuresEndTheCopyWithTheSingleOutcome) {
    struct Case {
        const char* name;
        const char* settings;
        const char* mainProgram;
        std::vector<std::string> entries;
        size_t pulls;
    } cases[] = {
        {"no device", "present=0", "nuv-basic/source/demo.bas", {}, 0},
        {"main program missing", "", "nuv-basic/source/gone.bas", {"0nuv-basic/data/logo.png"}, 1},
        {"entry missing, later ones untried",
         "",
         "nuv-basic/source/demo.bas",
         {"0nuv-basic/data/gone.png", "0nuv-basic/data/logo.png"},
         2},
        // detection 1 call, storage root 2, main program 1: the next pull finds no device
        {"device vanishes mid-copy",
         "vanish_after=4",
         "nuv-basic/source/demo.bas",
         {"0nuv-basic/data/logo.png", "0nuv-basic/data/ding.wav"},
         2},
        {"hostile entry", "", "nuv-basic/source/demo.bas", {"0../../outside.txt"}, 1},
        {"hostile folder entry", "", "nuv-basic/source/demo.bas", {"0nuv-basic/../../out/"}, 1},
    };
    for (const Case& c : cases) {
        DeviceBench bench(c.settings);
        DeviceState state;
        bool analysed = false;
        copyProjectFromDevice(bench.context(kConnectionUsb), state,
                              CopyJob{c.mainProgram, c.entries, [&] { analysed = true; }},
                              postedDeviceEvents());
        Posted posted = bench.posted();
        ASSERT_GE(posted.size(), 2u) << c.name;
        EXPECT_EQ(posted[posted.size() - 2],
                  std::make_pair(unsigned(MsgCopyFinished), intptr_t(-1)))
            << c.name;
        EXPECT_EQ(posted.back().first, unsigned(MsgReleaseWorker)) << c.name;
        EXPECT_FALSE(analysed) << c.name;
        EXPECT_EQ(countCalls(bench.adbCalls(), "pull"), c.pulls) << c.name;
        EXPECT_FALSE(bench.has("outside.txt")) << c.name;
        EXPECT_FALSE(bench.has("out")) << c.name;
    }
}

TEST(UsbCopy, AHostileListingNeverWritesOutsideTheHomeDirectory) {
    DeviceBench bench("listing=hostile.txt");
    bench.write("device/hostile.txt",
                "/sdcard/:\n"
                "drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 nuv-basic\n"
                "-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 ../../../evil.bat\n\n"
                "/sdcard//nuv-basic:\n"
                "-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 ..\\..\\evil.bat\n"
                "-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 ok.bas\n\n"
                "/sdcard//..:\n"
                "-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 evil.bat\n");
    DeviceState state;
    DeviceContext usb = bench.context(kConnectionUsb);
    listDevice(usb, state);
    // A name Windows forbids is listed (the selection shows it as not
    // selectable); no entry names a place outside the storage root.
    EXPECT_EQ(state.deviceFiles,
              (std::vector<std::string>{"nuv-basic/", "nuv-basic/..\\..\\evil.bat",
                                        "nuv-basic/ok.bas"}));
    std::vector<std::string> entries;
    for (const std::string& f : state.deviceFiles)
        entries.push_back("0" + f);
    entries.push_back("0../evil.bat");
    copyProjectFromDevice(usb, state, CopyJob{"nuv-basic/source/demo.bas", entries, {}},
                          postedDeviceEvents());
    EXPECT_EQ(bench.posted(), (Posted{{MsgDeviceFound, 0},
                                      {MsgCopyingFiles, 0},
                                      {MsgCopyFinished, -1},
                                      {MsgReleaseWorker, 0}}));
    EXPECT_FALSE(bench.has("evil.bat"));
}

// The copy's reports, with the reason of a failure.
class RecordedCopy : public DeviceEvents {
  public:
    void deviceFound() override {}
    void copyingFiles(size_t done, size_t total) override { progress.emplace_back(done, total); }
    void copyFailed(CopyFailureKind kind, const std::string& file) override {
        why = kind;
        failedFile = file;
    }
    void copyFinished(bool copied) override { finished = copied ? 1 : -1; }
    void installStarted() override {}
    void installFinished(bool) override {}
    void workerFinished() override {}

    std::vector<std::pair<size_t, size_t>> progress;
    CopyFailureKind why = CopyFailureKind::kNone;
    std::string failedFile;
    int finished = 0;
};

// The demo device with the names of tests/fixtures/device-names: the device
// writes them in UTF-8, the program's text is code page 1252 here.
class UsbNames : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device-names/storage",
                 bench.path("device/storage"), fs::copy_options::recursive);
        usb = bench.context(kConnectionUsb);
        state.deviceName = detectDevice(usb, state);
        listDevice(usb, state);
    }
    std::vector<std::string> pulls() const {
        std::vector<std::string> found;
        for (const std::string& call : bench.adbCalls())
            if (call.rfind("pull ", 0) == 0) found.push_back(call);
        return found;
    }
    DeviceBench bench{"", false};
    DeviceContext usb;
    DeviceState state;
};

TEST_F(UsbNames, ListedInProgramTextWithTheLettersThePageLacksMarked) {
    EXPECT_EQ(state.deviceFiles,
              (std::vector<std::string>{"nuv-basic/", "nuv-basic/data/", "nuv-basic/source/",
                                        "nuv-basic/data/100%.png", "nuv-basic/data/?tefan.png",
                                        "nuv-basic/data/??????.txt",
                                        "nuv-basic/source/caf\xE9.bas",
                                        "nuv-basic/source/plain.bas"}));
    for (const char* marked : {"nuv-basic/data/?tefan.png", "nuv-basic/data/??????.txt"})
        EXPECT_FALSE(isCopyablePath(marked)) << marked;
}

TEST_F(UsbNames, AccentsAndPercentSignsReachAdbAsTheDeviceWritesThem) {
    RecordedCopy copy;
    copyProjectFromDevice(usb, state,
                          CopyJob{"nuv-basic/source/caf\xE9.bas", {"0nuv-basic/data/100%.png"}, {}},
                          copy);
    EXPECT_EQ(copy.finished, 1);
    EXPECT_EQ(copy.progress, (std::vector<std::pair<size_t, size_t>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(bench.read("home/nuv-basic/source/caf\xE9.bas"), "PRINT \"caf\xC3\xA9\"\r\n");
    EXPECT_EQ(bench.read("home/nuv-basic/data/100%.png"), "one hundred percent\n");
    std::vector<std::string> pulled = pulls();
    ASSERT_EQ(pulled.size(), 2u);
    EXPECT_EQ(pulled[0].rfind("pull /sdcard/nuv-basic/source/caf\xC3\xA9.bas ", 0), 0u)
        << pulled[0];
    EXPECT_EQ(pulled[1].rfind("pull /sdcard/nuv-basic/data/100%.png ", 0), 0u) << pulled[1];
}

// A name the computer cannot hold is named in the copy's failure; it is not
// a device that went away, and adb is not asked for it.
TEST_F(UsbNames, ANameThatCannotBeCarriedIsNamedInTheFailure) {
    for (const char* name : {"nuv-basic/data/?tefan.png", "nuv-basic/data/??????.txt"}) {
        RecordedCopy copy;
        copyProjectFromDevice(usb, state,
                              CopyJob{"nuv-basic/source/plain.bas", {std::string("0") + name}, {}},
                              copy);
        EXPECT_EQ(copy.finished, -1) << name;
        EXPECT_EQ(copy.why, CopyFailureKind::kNameNotCarried) << name;
        EXPECT_EQ(copy.failedFile, name);
    }
    EXPECT_EQ(pulls().size(), 2u); // plain.bas, twice
    // A file gone from the device is named too, the device still answering.
    RecordedCopy gone;
    copyProjectFromDevice(usb, state, CopyJob{"nuv-basic/source/gone.bas", {}, {}}, gone);
    EXPECT_EQ(gone.why, CopyFailureKind::kFileNotCopied);
    EXPECT_EQ(gone.failedFile, "nuv-basic/source/gone.bas");
    // Unplugged: the device no longer answers after the failed pull.
    bench.write("device/device.ini", "present=0\n");
    RecordedCopy unplugged;
    copyProjectFromDevice(usb, state, CopyJob{"nuv-basic/source/plain.bas", {}, {}}, unplugged);
    EXPECT_EQ(unplugged.why, CopyFailureKind::kNoDevice);
}

TEST(UsbInstall, OutcomesAndStatus) {
    struct Case {
        const char* settings;
        intptr_t outcome;
        const char* status;
        size_t installs;
    } cases[] = {
        {"install=Success", 1, "Performing Streamed Install\nSuccess", 1},
        {"install=INSTALL_FAILED_INSUFFICIENT_STORAGE", 0, "[INSTALL_FAILED_INSUFFICIENT_STORAGE]",
         1},
        {"present=0", 0, "No Android device found over USB", 0},
    };
    for (const Case& c : cases) {
        DeviceBench bench(c.settings);
        bench.write("home/Demo.apk", "PK\x03\x04 not really an APK");
        DeviceState state;
        installApk(bench.context(kConnectionUsb), state,
                   InstallJob{bench.path("home/Demo.apk"), "com.acme.demo"}, postedDeviceEvents());
        EXPECT_EQ(bench.posted(), (Posted{{MsgInstallStarted, 0},
                                          {MsgInstallFinished, c.outcome},
                                          {MsgReleaseWorker, 0}}))
            << c.settings;
        EXPECT_EQ(state.installStatus, c.status) << c.settings;
        auto calls = bench.adbCalls();
        EXPECT_EQ(countCalls(calls, "install "), c.installs) << c.settings;
        if (c.installs) {
            EXPECT_EQ(countCalls(calls, "uninstall com.acme.demo"), 1u);
            EXPECT_EQ(calls.back(), "install " + bench.path("home/Demo.apk"));
        }
    }
}

// A project whose APK is gone (removed, or never built) fails at once over
// either link, naming the file, and asks nothing of the device.
TEST(UsbInstall, AMissingApkFailsWithoutTouchingTheDevice) {
    for (ConnectionKind kind : {kConnectionUsb, kConnectionWifi}) {
        DeviceBench bench;
        DeviceState state;
        installApk(bench.context(kind), state,
                   InstallJob{bench.path("home/Gone.apk"), "com.acme.demo"}, postedDeviceEvents());
        EXPECT_EQ(bench.posted(),
                  (Posted{{MsgInstallStarted, 0}, {MsgInstallFinished, 0}, {MsgReleaseWorker, 0}}))
            << kind;
        EXPECT_EQ(state.installStatus,
                  "The APK was not found: " + bench.path("home/Gone.apk") + " (build it first)")
            << kind;
        EXPECT_TRUE(bench.adbCalls().empty()) << kind;
    }
}

TEST(UsbInstall, ThePackageFilesOwnNameNeverDecidesTheOutcome) {
    // adb repeats the package's path in its failure message: "success" or
    // brackets in that path are not adb's verdict.
    for (const char* apk : {"home/Success Story.apk", "home/success/[1] Demo.apk"}) {
        DeviceBench bench("install=INSTALL_FAILED_VERSION_DOWNGRADE");
        bench.write(apk, "PK\x03\x04 not really an APK");
        DeviceState state;
        installApk(bench.context(kConnectionUsb), state,
                   InstallJob{bench.path(apk), "com.acme.demo"}, postedDeviceEvents());
        EXPECT_EQ(bench.posted(),
                  (Posted{{MsgInstallStarted, 0}, {MsgInstallFinished, 0}, {MsgReleaseWorker, 0}}))
            << apk;
        EXPECT_EQ(state.installStatus, "[INSTALL_FAILED_VERSION_DOWNGRADE]") << apk;
    }
}

TEST(UsbInstall, FailureTextIsTheBracketedCodeOrTheWholeOutput) {
    EXPECT_EQ(installFailureText("adb: failed to install a.apk: Failure [INSTALL_FAILED_OLDER_SDK: "
                                 "Requires newer sdk version #21]"),
              "[INSTALL_FAILED_OLDER_SDK: Requires newer sdk version #21]");
    EXPECT_EQ(installFailureText("error: closed"), "error: closed");
    EXPECT_EQ(installFailureText("odd ] then [ unclosed"), "odd ] then [ unclosed");
}

TEST(UsbLaunch, StartsThePackagesBasicActivity) {
    DeviceBench bench;
    launchApp(bench.context(kConnectionUsb), "com.acme.demo", postedDeviceEvents());
    auto calls = bench.adbCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "kill-server");
    EXPECT_EQ(calls[1], "shell am start -n com.acme.demo/com.acme.demo.Basic");
    EXPECT_EQ(bench.posted(), (Posted{{MsgReleaseWorker, 0}}));
    // A package name that could change the command line starts nothing.
    launchApp(bench.context(kConnectionUsb), "com.acme.demo&calc", postedDeviceEvents());
    EXPECT_EQ(bench.adbCalls().size(), 3u);
}

} // namespace
} // namespace tansy
