// Process entry of Tansy APK.
#include "app/main_window_win.h"
#include "app/startup_checks_win.h"
#include "app/startup_win.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The self-update, Java, tools and base APK checks of the splash screen.
    tansy::setEnvironmentChecks(tansy::runStartupEnvironmentChecks);
    int code = tansy::runProgram(tansy::processStartupOptions());
    // Closing the window does not wait for a running worker (closed during
    // the splash, the checks go on). It still uses the program's statics
    // (settings, language, pictures), so their destructors must not run under
    // it: the process ends here, without them.
    if (tansy::workersRunning()) ExitProcess(static_cast<UINT>(code));
    return code;
}
