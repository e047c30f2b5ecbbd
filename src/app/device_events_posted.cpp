#include "app/device_events_posted.h"

#include "common/messages.h"

namespace tansy {
namespace {

class PostedDeviceEvents : public DeviceEvents {
  public:
    void deviceFound() override { postToMain(MsgDeviceFound); }
    // The first report only: the window names the device then.
    void copyingFiles(size_t done, size_t) override {
        if (done == 0) postToMain(MsgCopyingFiles);
    }
    void copyFailed(CopyFailureKind, const std::string&) override {}
    void copyFinished(bool copied) override { postToMain(MsgCopyFinished, copied ? 1 : -1); }
    void installStarted() override { postToMain(MsgInstallStarted); }
    void installFinished(bool installed) override {
        postToMain(MsgInstallFinished, installed ? 1 : 0);
    }
    void workerFinished() override { postToMain(MsgReleaseWorker); }
};

} // namespace

DeviceEvents& postedDeviceEvents() {
    static PostedDeviceEvents events;
    return events;
}

} // namespace tansy
