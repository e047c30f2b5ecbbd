// The start-up checks on Windows, end to end: the real downloader, HTTP
// client, message boxes, command runner (with stand-in java, adb and
// apkweld batch files) and files, against nginx on loopback. A helper on
// the test thread answers each box as a user would and screenshots it.
#include "analysis/permissions.h"
#include "config/install_layout.h"
#include "common/messages.h"
#include "config/settings.h"
#include "app/startup_checks_win.h"
#include "common/md5.h"
#include "loopback_web.h"
#include "net/startup_checks_win.h"
#include "platform/files.h"
#include "splash_host.h"
#include "ui/message_box_layout.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace tansy {
namespace {

using test::LoopbackWeb;
using test::SplashHost;

const char kJava8[] = "java version \"1.8.0_101\"\r\n"
                      "Java(TM) SE Runtime Environment (build 1.8.0_101-b13)";
const char kDescriptor[] = "NUV/tansy-apk/lastversion.dat";
const char kTestDescriptor[] = "NUV/tansy-apk/test/lastversion.dat";
const char kUpdater[] = "NUV/tansy-apk/updater.x";
const char kTestUpdater[] = "NUV/tansy-apk/test/updater.x";
const char kVersionPage[] = "nuv-basic/android/NUV-BASIC/view";
const char kApk190[] = "artifact/download/nuv-basic/android/v01.90/Basic.apk";

std::string apkBytes(const std::string& tag) {
    return std::string("PK\x03\x04", 4) + tag + std::string("PK\x05\x06", 4) +
           std::string(18, '\0');
}

std::string readText(const std::string& path) {
    std::string text;
    files::readWholeFile(path, text);
    return text;
}

// One box as the user saw it, and the button pressed (1-based; 0 closes it).
struct Box {
    std::string text;
    int pressed = 0;
};

class ChecksOnWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        web_ = &LoopbackWeb::instance();
        ASSERT_TRUE(web_->running()) << web_->failure();
        for (const char* file :
             {kDescriptor, kTestDescriptor, kUpdater, kTestUpdater, kVersionPage, kApk190})
            web_->remove(file);

        root_ = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        context_.installFolder = root_ + "install\\";
        context_.settingsFolder = root_ + "settings\\";
        context_.programName = "TansyAPK";
        context_.tempFolder = root_ + "temp";
        files::createFolders(context_.installFolder + "tools\\");
        files::createFolders(context_.settingsFolder);
        files::createFolders(context_.tempFolder);
        context_.toolFiles = installationFiles(true);
        for (const std::string& row : context_.toolFiles)
            files::writeWholeFile(context_.installFolder + row, "tool");
        files::writeWholeFile(apk(), apkBytes("shipped"));
        context_.nuvVersion = "v01.88.01";
        context_.nuvChecksum = md5Hex(apkBytes("shipped"));

        savedLayout_ = installLayout();
        savedSettings_ = settings();
        installLayout().iniPath = context_.settingsFolder + "TansyAPK.ini";
        settings().nuvVersion = context_.nuvVersion;
        settings().nuvChecksum = context_.nuvChecksum;

        // Stand-ins for the console tools, found first on PATH.
        standIns_ = root_ + "standins\\";
        files::createFolders(standIns_);
        files::writeWholeFile(standIns_ + "adb.bat", "@echo off\r\n");
        setJavaOutput(kJava8);
        // "apkweld manifest Basic.apk" prints what manifest.txt holds, when
        // it is run beside the copy of the base APK.
        files::writeWholeFile(standIns_ + "apkweld.bat",
                              "@echo off\r\nif exist Basic.apk type \"" + standIns_ +
                                  "manifest.txt\"\r\n");
        char path[32768];
        DWORD n = GetEnvironmentVariableA("PATH", path, sizeof path);
        savedPath_.assign(path, n);
        SetEnvironmentVariableA("PATH", (standIns_ + ";" + savedPath_).c_str());
    }

    void TearDown() override {
        SetEnvironmentVariableA("PATH", savedPath_.c_str());
        installLayout() = savedLayout_;
        settings() = savedSettings_;
    }

    std::string apk() const { return context_.installFolder + "tools\\Basic.apk"; }
    std::string ini() const { return readText(context_.settingsFolder + "TansyAPK.ini"); }
    std::string updaterFile() const { return context_.settingsFolder + "TansyAPK-updater.exe"; }

    void setJavaOutput(const std::string& output) {
        std::string bat = "@echo off\r\n";
        size_t start = 0;
        while (start <= output.size()) {
            size_t end = output.find("\r\n", start);
            std::string line = output.substr(start, end == std::string::npos ? end : end - start);
            bat += line.empty() ? "echo.\r\n" : "echo " + line + "\r\n";
            if (end == std::string::npos) break;
            start = end + 2;
        }
        files::writeWholeFile(standIns_ + "java.bat", bat);
    }

    // Runs the checks on a worker thread, as the program does, while this
    // thread keeps the splash window alive and answers the boxes in order.
    // Boxes beyond the answers given are closed (answer 0) and still recorded.
    ChecksOutcome runChecks(const std::vector<int>& answers, const std::string& shotPrefix = "") {
        SplashHost splash;
        CheckServices services = windowsCheckServices(splash.window());
        auto realOpen = services.shellOpen;
        services.shellOpen = [this, realOpen](const std::string& file, const std::string& params) {
            if (file.rfind("http", 0) == 0) { // no browser in the tests
                opened_.push_back(file);
                return true;
            }
            return realOpen(file, params);
        };
        std::atomic<bool> done{false};
        std::atomic<DWORD> workerId{0};
        ChecksOutcome outcome = ChecksOutcome::Passed;
        long long t0 = 0;
        std::thread worker([&] {
            workerId = GetCurrentThreadId();
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            outcome = runEnvironmentChecks(services, context_, t0);
            CoUninitialize();
            done = true;
        });
        HWND last = nullptr;
        DWORD start = GetTickCount();
        while (!done && GetTickCount() - start < 120000) {
            test::pump(20);
            HWND box = workerId ? test::waitForDialog(workerId, 0) : nullptr;
            if (!box || box == last) continue;
            last = box;
            test::pump(300); // let it paint
            Box seen;
            seen.text = test::narrow(test::windowText(GetDlgItem(box, kTextControlId)));
            seen.pressed = boxes_.size() < answers.size() ? answers[boxes_.size()] : 0;
            if (!shotPrefix.empty())
                test::saveScreenshot(box, shotPrefix + "_" + std::to_string(boxes_.size() + 1));
            boxes_.push_back(seen);
            if (seen.pressed > 0)
                PostMessageW(GetDlgItem(box, kFirstButtonId + seen.pressed - 1), BM_CLICK, 0, 0);
            else
                PostMessageW(box, WM_CLOSE, 0, 0);
        }
        worker.join();
        caption_ = test::narrow(test::windowText(splash.window()));
        return outcome;
    }

    LoopbackWeb* web_ = nullptr;
    std::string root_, standIns_, savedPath_, caption_;
    CheckContext context_;
    InstallLayout savedLayout_;
    Settings savedSettings_;
    std::vector<Box> boxes_;
    std::vector<std::string> opened_;
};

TEST_F(ChecksOnWindows, NothingToDoPassesWithoutAWord) {
    EXPECT_EQ(runChecks({}), ChecksOutcome::Passed);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(ini(), "");
}

TEST_F(ChecksOnWindows, OptionalUpdateDeclinedGoesOn) {
    web_->put(kDescriptor, "v2099-01-01;0;3000;0123456789ABCDEF0123456789ABCDEF\r\n");
    EXPECT_EQ(runChecks({2}, "checks_optional_update"), ChecksOutcome::Passed);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.substr(0, 32), "A program update is available.\r\n");
    EXPECT_FALSE(files::fileExists(updaterFile()));
}

TEST_F(ChecksOnWindows, MandatoryUpdateDeclinedEndsTheProgram) {
    web_->put(kDescriptor, "v2099-01-01;1;3000;0123456789ABCDEF0123456789ABCDEF\r\n");
    EXPECT_EQ(runChecks({2}, "checks_mandatory_update"), ChecksOutcome::Quit);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(files::fileExists(updaterFile()));
}

TEST_F(ChecksOnWindows, LowerCaseDigestNeverMatches) {
    std::string updater(4000, 'u');
    std::string digest = md5Hex(updater);
    for (char& c : digest)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    web_->put(kUpdater, updater);
    web_->put(kDescriptor, "v2099-01-01;0;4000;" + digest);
    // Yes, then Retry, then Cancel.
    EXPECT_EQ(runChecks({1, 1, 2}, "checks_digest"), ChecksOutcome::Passed);
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[1].text, "Failure in downloading the components!");
    EXPECT_EQ(boxes_[2].text, "Failure in downloading the components!");
    EXPECT_FALSE(files::fileExists(updaterFile()));
}

TEST_F(ChecksOnWindows, SelfUpdateWritesAndStartsTheCheckedUpdater) {
    std::string updater =
        readText(std::string(TANSY_BINARY_DIR) + "/programs/test-updater/test-updater.exe");
    ASSERT_FALSE(updater.empty());
    web_->put(kTestUpdater, updater);
    web_->put(kTestDescriptor,
              "v2016-07-27;0;" + std::to_string(updater.size()) + ";" + md5Hex(updater));
    context_.arguments = "-testupdate";
    EXPECT_EQ(runChecks({1}), ChecksOutcome::Quit);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(readText(updaterFile()) == updater);
    EXPECT_EQ(readText(context_.settingsFolder + "TansyAPK-updater.nfo"),
              context_.installFolder + "\r\n");
    std::string ran = updaterFile() + ".ran";
    for (int i = 0; i < 200 && !files::fileExists(ran); ++i)
        Sleep(50);
    EXPECT_EQ(readText(ran), "args=-testupdate\nnfo=" + context_.installFolder + "\r\n");
}

TEST_F(ChecksOnWindows, NewerBaseApkIsDownloadedAndRecorded) {
    std::string fresh = apkBytes("v01.90 from the site");
    web_->put(kVersionPage, "<html><div id=\"versions\"><ul><li><a href=\"x\" title=\"v01.90\">"
                            "v01.90</a></li><li><a title=\"v01.89\"></a></li></ul></div></html>");
    web_->put(kApk190, fresh);
    EXPECT_EQ(runChecks({1}, "checks_newer_base_apk"), ChecksOutcome::Passed);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.substr(0, 58),
              "A more recent version of NUV-BASIC! has been found: v01.90");
    EXPECT_TRUE(readText(apk()) == fresh);
    EXPECT_NE(ini().find("nuv_version=v01.90"), std::string::npos) << ini();
    EXPECT_NE(ini().find("nuv_checksum=" + md5Hex(fresh)), std::string::npos) << ini();
    EXPECT_EQ(settings().nuvVersion, "v01.90");
    EXPECT_EQ(caption_, "Tansy APK v2016-07-27 based on NUV-BASIC! v01.90");
}

TEST_F(ChecksOnWindows, ErrorPageInsteadOfTheBaseApkLeavesTheOldOne) {
    web_->put(kVersionPage, "<div id=\"versions\"><a title=\"v01.90\">"); // but no file: 404
    EXPECT_EQ(runChecks({1}), ChecksOutcome::Passed);
    EXPECT_TRUE(readText(apk()) == apkBytes("shipped"));
    EXPECT_EQ(ini(), "");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((context_.tempFolder + "\\*Basic.apk").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(ChecksOnWindows, BaseApkWithoutWriteRightsShowsTheAdvice) {
    web_->put(kVersionPage, "<div id=\"versions\"><a title=\"v01.90\">");
    web_->put(kApk190, apkBytes("v01.90"));
    SetFileAttributesA(apk().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(runChecks({1, 1}, "checks_no_write_rights"), ChecksOutcome::Passed);
    SetFileAttributesA(apk().c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].text.find("Run As Administrator"), std::string::npos) << boxes_[1].text;
    EXPECT_TRUE(readText(apk()) == apkBytes("shipped"));
}

TEST_F(ChecksOnWindows, BaseApkThatCannotBeCopiedBesideTheOldOneLeavesItInPlace) {
    web_->put(kVersionPage, "<div id=\"versions\"><a title=\"v01.90\">");
    web_->put(kApk190, apkBytes("v01.90"));
    // The new copy cannot be written beside the old one, as on a full disk.
    const std::string beside = files::temporarySibling(apk());
    ASSERT_TRUE(CreateDirectoryA(beside.c_str(), nullptr));
    EXPECT_EQ(runChecks({1, 1}), ChecksOutcome::Passed);
    RemoveDirectoryA(beside.c_str());
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].text.find("Run As Administrator"), std::string::npos) << boxes_[1].text;
    EXPECT_TRUE(readText(apk()) == apkBytes("shipped"));
    EXPECT_EQ(ini(), "");
}

TEST_F(ChecksOnWindows, HandReplacedBaseApkIsRecordedFromItsManifest) {
    files::writeWholeFile(apk(), apkBytes("dropped in by hand"));
    files::writeWholeFile(standIns_ + "manifest.txt",
                          "package: p\r\nversionName: 1.89\r\nversionCode: 189\r\n");
    EXPECT_EQ(runChecks({}), ChecksOutcome::Passed);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(ini().find("nuv_version=v01.89"), std::string::npos) << ini();
    EXPECT_NE(ini().find("nuv_checksum=" + md5Hex(apkBytes("dropped in by hand"))),
              std::string::npos);
    EXPECT_EQ(caption_, "Tansy APK v2016-07-27 based on NUV-BASIC! v01.89");
}

// Nothing ordinary needs Java: without it the checks go on without a word.
TEST_F(ChecksOnWindows, NoJavaGoesOnSilently) {
    setJavaOutput("'java' is not recognized as an internal or external command,");
    EXPECT_EQ(runChecks({}), ChecksOutcome::Passed);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(context_.javaFound);
}

TEST_F(ChecksOnWindows, OpenJdkIsAccepted) {
    setJavaOutput("openjdk version \"17.0.2\" 2022-01-18\r\nOpenJDK Runtime Environment (build "
                  "17.0.2+8-86)");
    EXPECT_EQ(runChecks({}), ChecksOutcome::Passed);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(context_.javaFound);
    EXPECT_EQ(context_.javaVersion, "17.0.2");
}

TEST_F(ChecksOnWindows, MissingToolsAreListed) {
    DeleteFileA((context_.installFolder + "tools\\apkweld.exe").c_str());
    DeleteFileA((context_.installFolder + "tools\\libgcrypt-20.dll").c_str());
    DeleteFileA((context_.installFolder + "tools\\styles.css").c_str());
    EXPECT_EQ(runChecks({1}, "checks_tools_missing"), ChecksOutcome::Quit);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("folder:\r\n- tools\\apkweld.exe\r\n- tools\\libgcrypt-20.dll"
                                  "\r\n- tools\\styles.css\r\n"),
              std::string::npos)
        << boxes_[0].text;
}

DWORD WINAPI runStartupWorker(void*) {
    return startupChecks(nullptr);
}

// The whole worker as the splash screen starts it, with nothing answering
// on the network: no message, and the next screen after about 2 seconds.
TEST_F(ChecksOnWindows, NoNetworkAtAllMovesOnAfterAboutTwoSeconds) {
    web_->stop();
    SplashHost splash;
    std::mutex lock;
    std::vector<std::pair<unsigned, DWORD>> posted;
    setMessageTarget({[&](unsigned message, intptr_t) {
                          std::lock_guard<std::mutex> guard(lock);
                          posted.emplace_back(message, GetTickCount());
                      },
                      nullptr});
    setEnvironmentChecks([&](long long& t0) {
        return runEnvironmentChecks(windowsCheckServices(splash.window()), context_, t0) ==
               ChecksOutcome::Passed;
    });
    permissionNames.clear();

    DWORD start = GetTickCount();
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 1 << 20, runStartupWorker, nullptr, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    int boxes = 0;
    while (WaitForSingleObject(thread, 20) == WAIT_TIMEOUT) {
        test::pump(20);
        if (HWND box = test::waitForDialog(threadId, 0)) {
            ++boxes;
            PostMessageW(box, WM_CLOSE, 0, 0);
        }
    }
    CloseHandle(thread);
    setEnvironmentChecks(nullptr);
    setMessageTarget({});

    EXPECT_EQ(boxes, 0);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, static_cast<unsigned>(MsgChecksDone));
    EXPECT_EQ(posted[1].first, static_cast<unsigned>(MsgReleaseWorker));
    DWORD toNextScreen = posted[0].second - start;
    EXPECT_GE(toNextScreen, 1950u);
    EXPECT_LE(toNextScreen, 10000u);
    EXPECT_GE(posted[1].second - posted[0].second, 450u);
    EXPECT_EQ(permissionNames.size(), 21u);
    RecordProperty("MillisecondsToNextScreen", static_cast<int>(toNextScreen));
}

} // namespace
} // namespace tansy
