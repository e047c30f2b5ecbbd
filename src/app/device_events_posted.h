// The device workers' reports as the main window's numbered messages.
#pragma once

#include "device/device_events.h"

namespace tansy {

// Posts MsgDeviceFound, MsgCopyingFiles (its first report), MsgCopyFinished
// (1 or -1), MsgInstallStarted, MsgInstallFinished (1 or 0) and
// MsgReleaseWorker through postToMain. One instance serves every worker: it
// holds nothing.
DeviceEvents& postedDeviceEvents();

} // namespace tansy
