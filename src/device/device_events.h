// What the device workers report as they go. The application implements it
// (src/app/device_events_posted.h turns each report into the main window's
// message), so the device layer needs to know nothing of windows or messages.
#pragma once

#include <cstddef>
#include <string>

namespace tansy {

// Why a copy from the device ended early: the device did not answer (or no
// longer does), one file could not be fetched, or one file's name cannot be
// used on the computer (its path is then in program text, relative to the
// storage root).
enum class CopyFailureKind : int { kNone = 0, kNoDevice, kFileNotCopied, kNameNotCarried };

class DeviceEvents {
  public:
    virtual ~DeviceEvents() = default;
    // The copy worker: the device answered; the files are being fetched,
    // done of total fetched so far (reported with 0 once the device and its
    // storage root are known, then after each file); why the copy failed,
    // right before it ends; the copy ended (every file fetched, or the first
    // failure).
    virtual void deviceFound() = 0;
    virtual void copyingFiles(size_t done, size_t total) = 0;
    virtual void copyFailed(CopyFailureKind why, const std::string& file) = 0;
    virtual void copyFinished(bool copied) = 0;
    // The install worker: before the transfer; after it, with the outcome
    // (the explanation of a failure is in DeviceState::installStatus).
    virtual void installStarted() = 0;
    virtual void installFinished(bool installed) = 0;
    // Every device worker's last report: its thread may be released.
    virtual void workerFinished() = 0;
};

} // namespace tansy
