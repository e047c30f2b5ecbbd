// Process entry of Tansy APK.
#include "app/main_window_win.h"
#include "app/startup_checks_win.h"
#include "app/startup_win.h"
#include "net/startup_checks_win.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The self-update, Java, tools and base APK checks of the splash screen.
    tansy::setEnvironmentChecks(
        [](long long& t0) { return tansy::runStartupEnvironmentChecks(tansy::mainWindow(), t0); });
    return tansy::runProgram(tansy::processStartupOptions());
}
