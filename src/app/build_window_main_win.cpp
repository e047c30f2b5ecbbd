#include "app/build_window_main_win.h"

#include "app/main_window_win.h"
#include "common/messages.h"

namespace tansy {
namespace {

class MainBuildWindow : public BuildWindow {
  public:
    HWND owner() override { return mainWindow(); }
    bool startWorker(unsigned(__stdcall* proc)(void*), void* argument) override {
        return tansy::startWorker(proc, argument);
    }
    void report(unsigned message) override { postToMain(message); }
};

} // namespace

BuildWindow& mainBuildWindow() {
    static MainBuildWindow window;
    return window;
}

} // namespace tansy
