// The wizard values between the connection, selection and copy screens and
// their workers, against the adb stand-in and the demo device: a worker whose
// screen was left stores and reports nothing, a list found over one link is
// not the other link's, and the copy counts its files.
#include "screens/wizard_state.h"

#include "config/install_layout.h"
#include "common/messages.h"
#include "config/settings.h"
#include "native/device/device_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace tansy {
namespace {

using testing::DeviceBench;
using testing::Posted;

std::vector<unsigned> messagesOf(const Posted& posted) {
    std::vector<unsigned> out;
    for (const auto& p : posted)
        out.push_back(p.first);
    return out;
}

class WizardValues : public ::testing::Test {
  protected:
    void SetUp() override {
        savedTools_ = installLayout().toolsFolder;
        savedHome_ = settings().homeDirectory;
        installLayout().toolsFolder = bench.context(kConnectionUsb).toolsFolder;
        settings().homeDirectory = bench.context(kConnectionUsb).homeDirectory;
        forgetDevice();
        clearFileList(kConnectionComputerFolder);
        // Records what is posted; a sent message is answered at once. A
        // report can end the screen's showing, as a user leaving it would.
        setMessageTarget({[this](unsigned m, intptr_t p) {
                              std::lock_guard<std::mutex> lock(mutex_);
                              posted_.emplace_back(m, p);
                              if (m == leaveOn) current = false;
                          },
                          [](unsigned, intptr_t) -> intptr_t { return 1; }});
    }
    void TearDown() override {
        setMessageTarget({});
        forgetDevice();
        clearFileList(kConnectionComputerFolder);
        installLayout().toolsFolder = savedTools_;
        settings().homeDirectory = savedHome_;
    }
    Posted posted() {
        std::lock_guard<std::mutex> lock(mutex_);
        Posted p = posted_;
        posted_.clear();
        return p;
    }
    std::function<bool()> whileCurrent() {
        return [this] { return current.load(); };
    }

    DeviceBench bench;
    std::atomic<bool> current{true};
    unsigned leaveOn = 0; // the report after which the screen is left

  private:
    std::string savedTools_, savedHome_;
    std::mutex mutex_;
    Posted posted_;
};

// The user leaves the connection screen while the device is listed, and
// comes back: the first worker stores nothing, the second lists and reports.
TEST_F(WizardValues, AWorkerWhoseScreenWasLeftFillsNoList) {
    leaveOn = MsgDeviceFound;
    gatherFiles(kConnectionUsb, settings().homeDirectory, whileCurrent());
    EXPECT_EQ(messagesOf(posted()),
              (std::vector<unsigned>{MsgDeviceSearchStarted, MsgDeviceFound}));
    EXPECT_FALSE(fileListFilled(kConnectionUsb));
    EXPECT_TRUE(fileListCopy(kConnectionUsb).empty());

    current = true;
    leaveOn = 0;
    gatherFiles(kConnectionUsb, settings().homeDirectory, whileCurrent());
    EXPECT_EQ(messagesOf(posted()), (std::vector<unsigned>{MsgDeviceSearchStarted, MsgDeviceFound,
                                                           MsgAnalysisDone}));
    EXPECT_TRUE(fileListFilled(kConnectionUsb));
    EXPECT_EQ(fileListCopy(kConnectionUsb).size(), 12u);
    EXPECT_EQ(deviceNameNow(), "Acme falcon");
    EXPECT_EQ(deviceStorageRootNow(), "/sdcard/");

    // A list that is there already is reported at once, without the device.
    const size_t calls = bench.adbCalls().size();
    gatherFiles(kConnectionUsb, settings().homeDirectory, whileCurrent());
    EXPECT_EQ(messagesOf(posted()), (std::vector<unsigned>{MsgAnalysisDone}));
    EXPECT_EQ(bench.adbCalls().size(), calls);
    // Nothing at all once the screen was left before the worker's turn.
    current = false;
    clearFileList(kConnectionUsb);
    gatherFiles(kConnectionUsb, settings().homeDirectory, whileCurrent());
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(bench.adbCalls().size(), calls);
}

TEST_F(WizardValues, TheHomeDirectoryListIsStoredOnlyForTheShowingThatAsked) {
    bench.write("home/nuv-basic/source/game.bas", "PRINT 1");
    leaveOn = MsgBusyStarted;
    gatherFiles(kConnectionComputerFolder, settings().homeDirectory, whileCurrent());
    EXPECT_EQ(messagesOf(posted()), (std::vector<unsigned>{MsgBusyStarted}));
    EXPECT_FALSE(fileListFilled(kConnectionComputerFolder));
    current = true;
    leaveOn = 0;
    gatherFiles(kConnectionComputerFolder, settings().homeDirectory, whileCurrent());
    EXPECT_EQ(messagesOf(posted()), (std::vector<unsigned>{MsgBusyStarted, MsgAnalysisDone}));
    EXPECT_EQ(fileListCopy(kConnectionComputerFolder),
              (std::vector<std::string>{"nuv-basic/", "nuv-basic/source/",
                                        "nuv-basic/source/game.bas"}));
}

// Found over USB, the device's name, root and list are not the WiFi link's:
// a switch to WiFi looks for the device over WiFi.
TEST_F(WizardValues, AListFoundOverUsbIsNotTheWifiList) {
    gatherFiles(kConnectionUsb, settings().homeDirectory, whileCurrent());
    ASSERT_TRUE(fileListFilled(kConnectionUsb));
    EXPECT_FALSE(fileListFilled(kConnectionWifi));
    EXPECT_TRUE(fileListCopy(kConnectionWifi).empty());
    EXPECT_EQ(deviceValuesFor(kConnectionUsb).deviceName, "Acme falcon");
    DeviceState overWifi = deviceValuesFor(kConnectionWifi);
    EXPECT_EQ(overWifi.deviceName, "");
    EXPECT_EQ(overWifi.deviceStorageRoot, "");

    // What a worker finds over WiFi replaces the USB values, list and all.
    DeviceState found;
    found.deviceName = "Acme falcon (WiFi)";
    found.deviceStorageRoot = "/sdcard/";
    found.lastDeviceAddress = 0x0100007f;
    EXPECT_TRUE(storeDeviceValues(kConnectionWifi, found, false, [] { return true; }));
    EXPECT_FALSE(fileListFilled(kConnectionUsb));
    EXPECT_FALSE(fileListFilled(kConnectionWifi));
    EXPECT_EQ(deviceValuesFor(kConnectionWifi).deviceName, "Acme falcon (WiFi)");
    EXPECT_EQ(deviceValuesFor(kConnectionUsb).lastDeviceAddress, 0x0100007fu);
    // A worker whose screen was left leaves them as they are.
    found.deviceName = "stale";
    EXPECT_FALSE(storeDeviceValues(kConnectionWifi, found, false, [] { return false; }));
    EXPECT_EQ(deviceNameNow(), "Acme falcon (WiFi)");
}

// The copy screen was left (Previous, another selection, Next) while its
// copy ran: the old copy reports nothing that the new screen would take as
// its own, and stores nothing.
TEST_F(WizardValues, ACopyWhoseScreenWasLeftReportsAndStoresNothing) {
    leaveOn = MsgDeviceFound;
    copyFromDevice(kConnectionUsb, "nuv-basic/source/demo.bas", {"0nuv-basic/data/logo.png"},
                   whileCurrent());
    EXPECT_EQ(messagesOf(posted()), (std::vector<unsigned>{MsgDeviceFound, MsgReleaseWorker}));
    EXPECT_EQ(deviceNameNow(), "");
    EXPECT_EQ(copyProgressNow().total, 0u);
    // It stops as soon as it knows: nothing is fetched for the old selection.
    for (const std::string& call : bench.adbCalls())
        EXPECT_NE(call.rfind("pull", 0), 0u) << call;
    EXPECT_FALSE(bench.has("home/nuv-basic/source/demo.bas"));
}

TEST_F(WizardValues, TheCopyCountsItsFilesAndNamesWhatFailed) {
    copyFromDevice(kConnectionUsb, "nuv-basic/source/demo.bas",
                   {"0nuv-basic/data/", "0nuv-basic/data/logo.png", "1nuv-basic/data/ding.wav"},
                   whileCurrent());
    EXPECT_EQ(posted(), (Posted{{MsgDeviceFound, 0},
                                {MsgCopyingFiles, 0},
                                {MsgCopyingFiles, 1},
                                {MsgCopyingFiles, 2},
                                {MsgCopyingFiles, 3},
                                {MsgCopyFinished, 1},
                                {MsgReleaseWorker, 0}}));
    CopyProgress progress = copyProgressNow();
    EXPECT_EQ(progress.done, 3u);
    EXPECT_EQ(progress.total, 3u);
    EXPECT_EQ(deviceNameNow(), "Acme falcon");
    EXPECT_TRUE(bench.has("home/nuv-basic/data/ding.wav"));

    resetCopyProgress();
    copyFromDevice(kConnectionUsb, "nuv-basic/source/demo.bas", {"0nuv-basic/data/gone.png"},
                   whileCurrent());
    progress = copyProgressNow();
    EXPECT_EQ(progress.failure, CopyFailureKind::kFileNotCopied);
    EXPECT_EQ(progress.failedFile, "nuv-basic/data/gone.png");
    Posted failed = posted();
    ASSERT_GE(failed.size(), 2u);
    EXPECT_EQ(failed[failed.size() - 2], std::make_pair(unsigned(MsgCopyFinished), intptr_t(-1)));
}

} // namespace
} // namespace tansy
