#include "screens/wizard_state.h"

#include "device/device_state.h"

namespace tansy {

WizardFiles& wizardFiles() {
    static WizardFiles files;
    return files;
}

std::vector<std::string>& fileListOf(int connectionKind) {
    return connectionKind == kConnectionComputerFolder ? wizardFiles().localFiles
                                              : deviceState().deviceFiles;
}

std::string deviceNameNow() {
    return deviceState().deviceName;
}

std::string deviceStorageRootNow() {
    return deviceState().deviceStorageRoot;
}

void forgetDevice() {
    deviceState().deviceName.clear();
    deviceState().deviceStorageRoot.clear();
}

std::mutex& deviceWorkLock() {
    static std::mutex lock;
    return lock;
}

} // namespace tansy
