// The window a build reports to: the owner of the build's message boxes, the
// one worker thread the build runs on, and where its reports go. The shell
// installs the main window (app/build_window_main_win.h), so the build run
// needs to know nothing of it.
#pragma once

#include <windows.h>

namespace tansy {

class BuildWindow {
  public:
    virtual ~BuildWindow() = default;
    // Owner of the move question and of the verbose rebuild's error box;
    // null while no window is shown. Asked on the worker's thread too.
    virtual HWND owner() = 0;
    // Releases the previous worker's handle and runs proc(argument) on a new
    // thread; false when the thread could not be created (proc then never runs).
    virtual bool startWorker(unsigned(__stdcall* proc)(void*), void* argument) = 0;
    // MsgBusyStarted, MsgBuildDone and MsgReleaseWorker, as the build run
    // posts them.
    virtual void report(unsigned message) = 0;
};

// The window builds report to. Until one is installed no build starts and
// the boxes have no owner.
void setBuildWindow(BuildWindow* window);

} // namespace tansy
