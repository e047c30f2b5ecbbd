// The wizard's device values, and what device access needs from the rest of
// the program. One DeviceState lives for the whole run (deviceState()); the
// operations take it, and their context, as parameters so that tests can give
// them their own.
#pragma once

#include "device/connection_kind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tansy {

// What a device operation is handed: a copy made for it when its worker
// starts (deviceContextFor), never a value of its own to keep in step.
struct DeviceContext {
    std::string toolsFolder;                                   // working folder of the adb commands
    std::string homeDirectory;                                 // ends with the separator
    ConnectionKind connectionKind = kConnectionComputerFolder; // the project's
};

struct DeviceState {
    std::string deviceName;
    std::string deviceStorageRoot;        // "/sdcard/", or empty when not found
    std::vector<std::string> deviceFiles; // relative to the root, folders first
    std::string wifiReply;                // the greeting reply after its first line
    uint32_t lastDeviceAddress = 0;       // network byte order
    std::string installStatus;
};

DeviceState& deviceState();

} // namespace tansy
