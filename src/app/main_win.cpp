// Process entry of Tansy APK.
#include "app/startup_checks_win.h"
#include "app/startup_win.h"
#include "net/startup_checks_win.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The self-update, Java, tools and base APK checks of the splash screen.
    tansy::setEnvironmentChecks(tansy::runStartupEnvironmentChecks);
    return tansy::runProgram(tansy::processStartupOptions());
}
