// Process entry of Tansy APK.
#include "app/startup_win.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return tansy::runProgram(tansy::processStartupOptions());
}
