// The wizard values shared by the connection, selection and copy screens and
// their workers: the home directory's file list, the selection, the device's
// name and storage root, and the rule that one device worker runs at a time.
#pragma once

#include "analysis/selection.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tansy {

struct WizardFiles {
    // The computer folder kind's list, relative to the home directory.
    std::vector<std::string> localFiles;
    // Which showing of the selection screen the selection was made for.
    unsigned selectionShowing = 0;
};
WizardFiles& wizardFiles();

// localFiles for the computer folder kind (1), the device's list otherwise.
std::vector<std::string>& fileListOf(int connectionKind);

std::string deviceNameNow();
std::string deviceStorageRootNow();
// The name and the storage root were found over one link; after a change of
// link the device is looked for again.
void forgetDevice();

// Held by a worker while it runs device commands: a worker whose screen was
// left goes on to its end, and the next one waits for it instead of running
// adb in the same folder at the same time.
std::mutex& deviceWorkLock();

//--- the device work of the workers (wizard_device.cpp)
// The connection worker for a device kind: detection, then the listing;
// reports MsgDeviceSearchStarted, MsgDeviceFoundSync, MsgDeviceFound, then
// MsgAnalysisDone, MsgNoInterpreter or MsgNoDevice. Nothing is reported once
// stillCurrent() is false.
void gatherDeviceFiles(int connectionKind, const std::function<bool()>& stillCurrent);

// The copy worker's work over the kind's link (its reports and the final
// MsgReleaseWorker included).
void copyFromDevice(int connectionKind, const std::string& mainProgram,
                    const std::vector<std::string>& projectFiles,
                    const std::function<void()>& analyseMainProgram);

// The install worker's work: the APK over the kind's link (2 WiFi, any
// other USB); reports MsgInstallStarted, MsgInstallFinished (1 or 0, the
// reason of a failure in the device state's installStatus), MsgReleaseWorker.
void installBuiltApk(int connectionKind, const std::string& apkPath,
                     const std::string& packageName);
// The launch worker's work over USB; reports MsgReleaseWorker.
void launchBuiltApp(const std::string& packageName);
// The device state's installStatus (read after MsgInstallFinished).
std::string installStatusNow();

} // namespace tansy
