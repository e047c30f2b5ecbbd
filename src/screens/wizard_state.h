// The wizard values shared by the connection, selection and copy screens and
// their workers: the home directory's file list, the selection, the device's
// name, storage root and file list with the link they were found over, and
// the rule that one device worker runs at a time.
//
// Workers and the window thread meet here: every value is read and written
// under one short lock, and a worker works on its own copy and stores what
// it found only while its screen is still the one shown (stillCurrent, asked
// under that lock). So a worker whose screen was left stores nothing, and no
// list is cleared on one thread while another fills it.
#pragma once

#include "analysis/selection.h"
#include "device/device_events.h"
#include "device/device_state.h"

#include <cstddef>
#include <cstdint>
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

// For tests that set a list up while no worker runs: localFiles for the
// computer folder kind (1), the device's list otherwise (as found over any
// link).
std::vector<std::string>& fileListOf(int connectionKind);

// True when the kind's list has been gathered: the home directory's for the
// computer folder kind; for a device kind, the device's list when it was
// found over that very link (a list found over USB is not the WiFi list).
bool fileListFilled(int connectionKind);
// A copy of the kind's list (empty when it is not filled).
std::vector<std::string> fileListCopy(int connectionKind);
// Empties the kind's list; the window thread calls it once the screen whose
// worker could still fill it has been left.
void clearFileList(int connectionKind);
// Stores the home directory's list when stillCurrent() holds; false otherwise.
bool storeLocalFiles(std::vector<std::string> files, const std::function<bool()>& stillCurrent);

std::string deviceNameNow();
std::string deviceStorageRootNow();
// Forgets the name, the storage root and the list found over any link.
void forgetDevice();

// What a device worker starts from over connectionKind: the name and the
// storage root found over that link (not the list), or none when they were
// found over another one, so that the device is looked for again; and the
// address of the device that last answered over WiFi.
DeviceState deviceValuesFor(int connectionKind);
// What the worker found: the name and the storage root, and the file list
// when withFiles (otherwise a list found over another link is dropped), all
// tagged with the link. Nothing is stored unless stillCurrent() holds; the
// address found over WiFi is kept in every case.
bool storeDeviceValues(int connectionKind, const DeviceState& found, bool withFiles,
                       const std::function<bool()>& stillCurrent);
// The address of the device that last answered over WiFi (0 leaves it).
void keepDeviceAddress(uint32_t address);
// What an installation found: its status, the address, and over USB the
// device's name when the values were found over USB.
void storeInstallOutcome(int connectionKind, const DeviceState& found);

// Held by a worker while it runs device commands: a worker whose screen was
// left goes on to its end, and the next one waits for it instead of running
// adb in the same folder at the same time.
std::mutex& deviceWorkLock();

//--- the work of the connection and copy workers (wizard_device.cpp)
// The connection worker's work for any kind, the device lock held: a filled
// list is reported at once (MsgAnalysisDone); otherwise the home directory is
// walked (MsgBusyStarted, MsgAnalysisDone), or the device is detected and
// listed (MsgDeviceSearchStarted, MsgDeviceFoundSync, MsgDeviceFound, then
// MsgAnalysisDone, MsgNoInterpreter or MsgNoDevice). Nothing is reported or
// stored once stillCurrent() is false. Does not post MsgReleaseWorker.
void gatherFiles(int connectionKind, const std::string& homeDirectory,
                 const std::function<bool()>& stillCurrent);

// How far the copy is: files fetched and files to fetch, and the file that
// failed with the reason (after MsgCopyFinished -1).
struct CopyProgress {
    size_t done = 0;
    size_t total = 0;
    CopyFailureKind failure = CopyFailureKind::kNone;
    std::string failedFile; // program text, relative to the storage root
};
CopyProgress copyProgressNow();
// Nothing fetched, nothing failed: when the copy screen starts a copy.
void resetCopyProgress();

// The copy worker's work over the kind's link, the device lock held: the
// files of the project from the device into the home directory. Reports
// MsgDeviceFound, MsgCopyingFiles (once the device is known, then after each
// file), MsgCopyFinished (1 or -1) and MsgReleaseWorker; once stillCurrent()
// is false it reports and stores nothing more.
void copyFromDevice(int connectionKind, const std::string& mainProgram,
                    const std::vector<std::string>& projectFiles,
                    const std::function<bool()>& stillCurrent);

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
