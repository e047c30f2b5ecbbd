// Process entry of Tansy APK.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "Tansy APK", "Tansy APK", MB_OK);
    return 0;
}
