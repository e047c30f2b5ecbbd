#include "screens/wizard_state.h"

namespace tansy {
namespace {

// Guards the lists, the device values and the link they were found over.
std::mutex& valuesLock() {
    static std::mutex lock;
    return lock;
}

// The link over which the device's name, root and list were found; the
// computer folder kind (1) when none was.
int gDeviceLink = kConnectionComputerFolder;

bool isDeviceKind(int connectionKind) {
    return connectionKind == kConnectionWifi || connectionKind == kConnectionUsb;
}

} // namespace

WizardFiles& wizardFiles() {
    static WizardFiles files;
    return files;
}

std::vector<std::string>& fileListOf(int connectionKind) {
    if (connectionKind == kConnectionComputerFolder) return wizardFiles().localFiles;
    // A list a test sets up counts as found over the kind it names.
    gDeviceLink = connectionKind;
    return deviceState().deviceFiles;
}

bool fileListFilled(int connectionKind) {
    std::lock_guard<std::mutex> lock(valuesLock());
    if (connectionKind == kConnectionComputerFolder) return !wizardFiles().localFiles.empty();
    return isDeviceKind(connectionKind) && gDeviceLink == connectionKind &&
           !deviceState().deviceFiles.empty();
}

std::vector<std::string> fileListCopy(int connectionKind) {
    std::lock_guard<std::mutex> lock(valuesLock());
    if (connectionKind == kConnectionComputerFolder) return wizardFiles().localFiles;
    if (!isDeviceKind(connectionKind) || gDeviceLink != connectionKind) return {};
    return deviceState().deviceFiles;
}

void clearFileList(int connectionKind) {
    std::lock_guard<std::mutex> lock(valuesLock());
    if (connectionKind == kConnectionComputerFolder)
        wizardFiles().localFiles.clear();
    else
        deviceState().deviceFiles.clear();
}

bool storeLocalFiles(std::vector<std::string> files, const std::function<bool()>& stillCurrent) {
    std::lock_guard<std::mutex> lock(valuesLock());
    if (!stillCurrent()) return false;
    wizardFiles().localFiles = std::move(files);
    return true;
}

std::string deviceNameNow() {
    std::lock_guard<std::mutex> lock(valuesLock());
    return deviceState().deviceName;
}

std::string deviceStorageRootNow() {
    std::lock_guard<std::mutex> lock(valuesLock());
    return deviceState().deviceStorageRoot;
}

void forgetDevice() {
    std::lock_guard<std::mutex> lock(valuesLock());
    DeviceState& state = deviceState();
    state.deviceName.clear();
    state.deviceStorageRoot.clear();
    state.deviceFiles.clear();
    gDeviceLink = kConnectionComputerFolder;
}

DeviceState deviceValuesFor(int connectionKind) {
    std::lock_guard<std::mutex> lock(valuesLock());
    const DeviceState& state = deviceState();
    DeviceState fresh;
    // Workers start from the name and the root (the list stays here); a name
    // without a root makes them look for the device again, over WiFi the
    // greeting bringing the root.
    if (gDeviceLink == connectionKind && !state.deviceStorageRoot.empty()) {
        fresh.deviceName = state.deviceName;
        fresh.deviceStorageRoot = state.deviceStorageRoot;
    }
    fresh.lastDeviceAddress = state.lastDeviceAddress;
    fresh.installStatus = state.installStatus;
    return fresh;
}

bool storeDeviceValues(int connectionKind, const DeviceState& found, bool withFiles,
                       const std::function<bool()>& stillCurrent) {
    std::lock_guard<std::mutex> lock(valuesLock());
    DeviceState& state = deviceState();
    // The run's one address; it serves whichever screen asks next.
    if (found.lastDeviceAddress != 0) state.lastDeviceAddress = found.lastDeviceAddress;
    if (!stillCurrent()) return false;
    if (withFiles)
        state.deviceFiles = found.deviceFiles;
    else if (gDeviceLink != connectionKind)
        state.deviceFiles.clear();
    state.deviceName = found.deviceName;
    state.deviceStorageRoot = found.deviceStorageRoot;
    gDeviceLink = connectionKind;
    return true;
}

void keepDeviceAddress(uint32_t address) {
    std::lock_guard<std::mutex> lock(valuesLock());
    if (address != 0) deviceState().lastDeviceAddress = address;
}

void storeInstallOutcome(int connectionKind, const DeviceState& found) {
    std::lock_guard<std::mutex> lock(valuesLock());
    DeviceState& state = deviceState();
    state.installStatus = found.installStatus;
    if (found.lastDeviceAddress != 0) state.lastDeviceAddress = found.lastDeviceAddress;
    if (connectionKind == kConnectionUsb && gDeviceLink == kConnectionUsb &&
        !found.deviceName.empty())
        state.deviceName = found.deviceName;
}

std::string installStatusNow() {
    std::lock_guard<std::mutex> lock(valuesLock());
    return deviceState().installStatus;
}

std::mutex& deviceWorkLock() {
    static std::mutex lock;
    return lock;
}

} // namespace tansy
