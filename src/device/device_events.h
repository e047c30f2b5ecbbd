// What the device workers report as they go. The application implements it
// (src/app/device_events_posted.h turns each report into the main window's
// message), so the device layer needs to know nothing of windows or messages.
#pragma once

namespace tansy {

class DeviceEvents {
  public:
    virtual ~DeviceEvents() = default;
    // The copy worker: the device answered; the files are being fetched;
    // the copy ended (every file fetched, or the first failure).
    virtual void deviceFound() = 0;
    virtual void copyingFiles() = 0;
    virtual void copyFinished(bool copied) = 0;
    // The install worker: before the transfer; after it, with the outcome
    // (the explanation of a failure is in DeviceState::installStatus).
    virtual void installStarted() = 0;
    virtual void installFinished(bool installed) = 0;
    // Every device worker's last report: its thread may be released.
    virtual void workerFinished() = 0;
};

} // namespace tansy
