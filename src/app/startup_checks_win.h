// The worker started by the splash screen: it makes sure the program can
// work, loads the permission names, keeps the splash up for two seconds and
// tells the main window to move on (MsgChecksDone) or to end (MsgCloseWindow).
#pragma once

#include <functional>

namespace tansy {

// The thread body (started by startWorker).
unsigned __stdcall startupChecks(void*);

// The environment checks run between the start and the end of the worker:
// self-update, Java, the tool files, the base APK. t0 is the splash screen's
// reference time in milliseconds, which an answered question may move.
// Returns false when the program must end. Without one installed the
// environment counts as ready.
using EnvironmentChecks = std::function<bool(long long& t0)>;
void setEnvironmentChecks(EnvironmentChecks checks);

// The program's environment checks (net/startup_checks.h with the Windows
// services of net/startup_checks_win.h) on the main window's splash screen,
// whose picture 1001 carries the progress ring. False when the program must
// end. t0: see runEnvironmentChecks.
bool runStartupEnvironmentChecks(long long& t0);

// Fills the permission names (by default the permission table's loader).
using PermissionLoader = std::function<void()>;
void setPermissionLoader(PermissionLoader loader);

} // namespace tansy
