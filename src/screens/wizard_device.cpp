#include "config/install_layout.h"
#include "app/device_events_posted.h"
#include "common/messages.h"
#include "config/settings.h"
#include "analysis/local_tree.h"
#include "device/device_access.h"
#include "screens/adb_offer.h"
#include "screens/wizard_state.h"

namespace tansy {
namespace {

DeviceContext contextFor(int connectionKind) {
    DeviceContext context;
    context.toolsFolder = installLayout().toolsFolder;
    context.homeDirectory = settings().homeDirectory;
    context.connectionKind = static_cast<ConnectionKind>(connectionKind);
    return context;
}

std::mutex& progressLock() {
    static std::mutex lock;
    return lock;
}
CopyProgress gProgress;

// The copy worker's reports: stored and posted while its screen is shown,
// dropped once it was left. The name and the storage root it found are
// stored before the window is told that the files are being fetched, the
// window naming the device then.
class CopyReports : public DeviceEvents {
  public:
    CopyReports(int kind, const DeviceState& state, const std::function<bool()>& stillCurrent)
        : kind_(kind), state_(state), stillCurrent_(stillCurrent) {}

    void deviceFound() override { post(MsgDeviceFound); }
    void copyingFiles(size_t done, size_t total) override {
        if (done == 0 && !storeDeviceValues(kind_, state_, false, stillCurrent_)) return;
        if (!stillCurrent_()) return;
        {
            std::lock_guard<std::mutex> lock(progressLock());
            gProgress.done = done;
            gProgress.total = total;
        }
        post(MsgCopyingFiles, static_cast<intptr_t>(done));
    }
    void copyFailed(CopyFailureKind why, const std::string& file) override {
        if (!stillCurrent_()) return;
        std::lock_guard<std::mutex> lock(progressLock());
        gProgress.failure = why;
        gProgress.failedFile = file;
    }
    void copyFinished(bool copied) override { post(MsgCopyFinished, copied ? 1 : -1); }
    void installStarted() override {}
    void installFinished(bool) override {}
    void workerFinished() override { postToMain(MsgReleaseWorker); }

  private:
    void post(unsigned message, intptr_t param = 0) {
        if (stillCurrent_()) postToMain(message, param);
    }
    int kind_;
    const DeviceState& state_;
    const std::function<bool()>& stillCurrent_;
};

void gatherLocalFiles(const std::string& homeDirectory, const std::function<bool()>& stillCurrent) {
    if (stillCurrent()) postToMain(MsgBusyStarted);
    std::vector<std::string> list = localFileList(walkFolderTree(homeDirectory));
    if (storeLocalFiles(std::move(list), stillCurrent)) postToMain(MsgAnalysisDone);
}

void gatherDeviceFiles(int connectionKind, const std::function<bool()>& stillCurrent) {
    const DeviceContext context = contextFor(connectionKind);
    DeviceState found = deviceValuesFor(connectionKind);
    // Without adb there is nothing to search with over USB; the offer to get
    // it told the user why.
    if (connectionKind == kConnectionUsb && !makeAdbAvailable()) {
        if (stillCurrent()) postToMain(MsgNoDevice, 0);
        return;
    }
    if (stillCurrent()) postToMain(MsgDeviceSearchStarted);
    found.deviceName = detectDevice(context, found);
    found.deviceStorageRoot.clear();
    found.deviceFiles.clear();
    // The name goes up at once (the screen shows it while the storage is
    // listed), with the kind's list still empty.
    if (!storeDeviceValues(connectionKind, found, true, stillCurrent)) return;
    if (found.deviceName.empty()) {
        postToMain(MsgNoDevice, 0);
        return;
    }
    sendToMain(MsgDeviceFoundSync);
    if (stillCurrent()) postToMain(MsgDeviceFound);
    // The listing is made on this worker's own copy; the window's list is
    // replaced only if the screen is still the one that asked.
    listDevice(context, found);
    if (!storeDeviceValues(connectionKind, found, true, stillCurrent)) return;
    postToMain(found.deviceStorageRoot.empty() ? MsgNoInterpreter : MsgAnalysisDone, 0);
}

} // namespace

void gatherFiles(int connectionKind, const std::string& homeDirectory,
                 const std::function<bool()>& stillCurrent) {
    if (!stillCurrent()) return;
    if (fileListFilled(connectionKind)) {
        // Filled meanwhile (by a worker that was still current then): the
        // screen moves on with it instead of waiting for a report that would
        // never come.
        postToMain(MsgAnalysisDone);
        return;
    }
    if (connectionKind == kConnectionComputerFolder)
        gatherLocalFiles(homeDirectory, stillCurrent);
    else
        gatherDeviceFiles(connectionKind, stillCurrent);
}

CopyProgress copyProgressNow() {
    std::lock_guard<std::mutex> lock(progressLock());
    return gProgress;
}

void resetCopyProgress() {
    std::lock_guard<std::mutex> lock(progressLock());
    gProgress = CopyProgress{};
}

void copyFromDevice(int connectionKind, const std::string& mainProgram,
                    const std::vector<std::string>& projectFiles,
                    const std::function<bool()>& stillCurrent) {
    DeviceState state = deviceValuesFor(connectionKind);
    CopyReports reports(connectionKind, state, stillCurrent);
    copyProjectFromDevice(contextFor(connectionKind), state,
                          CopyJob{mainProgram, projectFiles, {}, stillCurrent}, reports);
    // The address that answered over WiFi serves the next operation.
    keepDeviceAddress(state.lastDeviceAddress);
}

namespace {

// The install worker's reports; its outcome is stored before the window is
// told.
class InstallReports : public DeviceEvents {
  public:
    InstallReports(int kind, const DeviceState& state) : kind_(kind), state_(state) {}
    void deviceFound() override {}
    void copyingFiles(size_t, size_t) override {}
    void copyFailed(CopyFailureKind, const std::string&) override {}
    void copyFinished(bool) override {}
    void installStarted() override {
        storeInstallOutcome(kind_, state_);
        postedDeviceEvents().installStarted();
    }
    void installFinished(bool installed) override {
        storeInstallOutcome(kind_, state_);
        postedDeviceEvents().installFinished(installed);
    }
    void workerFinished() override { postedDeviceEvents().workerFinished(); }

  private:
    int kind_;
    const DeviceState& state_;
};

} // namespace

void installBuiltApk(int connectionKind, const std::string& apkPath,
                     const std::string& packageName) {
    std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
    // Without adb the install finds no device and says so.
    if (connectionKind == kConnectionUsb) makeAdbAvailable();
    DeviceState state = deviceValuesFor(connectionKind);
    InstallReports reports(connectionKind, state);
    installApk(contextFor(connectionKind), state, InstallJob{apkPath, packageName}, reports);
}

void launchBuiltApp(const std::string& packageName) {
    std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
    launchApp(contextFor(kConnectionUsb), packageName, postedDeviceEvents());
}

} // namespace tansy
