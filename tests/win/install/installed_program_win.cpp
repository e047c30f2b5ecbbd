/*
 * Starts the installed program, waits for its first-run screen and closes it again, in that order,
 * sharing one PROCESS_INFORMATION. Windows are found by enumerating every top-level window and
 * keeping the visible ones that the process owns. closeProgram releases both handles and zeroes
 * the structure.
 */
#include "win/install/installed_program_win.h"

#include "win/app_program_run_win.h"
#include "win/device_win_support.h"

namespace tansy::installtest {
namespace {

// Carries the process id in and the matching windows out through EnumWindows' LPARAM.
struct ProcessWindows {
    DWORD processId;
    std::vector<HWND> windows;
};

// Returning TRUE keeps the enumeration going over every top-level window.
BOOL CALLBACK collectWindow(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<ProcessWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == found->processId && IsWindowVisible(window)) found->windows.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> visibleWindowsOf(DWORD processId) {
    ProcessWindows found{processId, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// Starts the installed program with a temporary folder of its own. Closed
// during its start-up checks, the program ends at once while the command it
// had started (Java's version through cmd) runs on; sharing this process's
// folder, that command's "temp.bat" and "dump.txt" would meet the next test's.
bool startInstalledProgram(const std::string& install, PROCESS_INFORMATION& pi) {
    const std::string ownTemp = wintest::envValue("TEMP") + "\\installed-program";
    // An existing folder from an earlier start is reused, since a failing create is ignored.
    CreateDirectoryA(ownTemp.c_str(), nullptr);
    const std::string temp = wintest::envValue("TEMP"), tmp = wintest::envValue("TMP");
    SetEnvironmentVariableA("TEMP", ownTemp.c_str());
    SetEnvironmentVariableA("TMP", ownTemp.c_str());
    std::string commandLine = "\"" + install + "TansyAPK.exe\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    pi = PROCESS_INFORMATION{};
    // A null environment makes the child inherit this process's current variables, which is why
    // TEMP and TMP are changed only around this call.
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, install.c_str(), &si, &pi);
    SetEnvironmentVariableA("TEMP", temp.c_str());
    // An empty saved TMP deletes the variable rather than setting it to an empty value.
    SetEnvironmentVariableA("TMP", tmp.empty() ? nullptr : tmp.c_str());
    return started;
}

HWND waitForFirstRunScreen(const PROCESS_INFORMATION& pi, std::string& shown) {
    HWND main = nullptr;
    std::vector<HWND> windows;
    DWORD start = GetTickCount();
    // Unsigned tick subtraction stays correct across a tick-count wrap and allows up to 60000 ms.
    while (!main && GetTickCount() - start < 60000) {
        windows = visibleWindowsOf(pi.dwProcessId);
        for (HWND w : windows)
            if (apptest::textOf(w).rfind("Tansy APK v", 0) == 0 && GetDlgItem(w, 1006)) main = w;
        // The 50 ms wait is also the poll interval, and an ended process stops the loop at once.
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    shown.clear();
    for (HWND w : windows)
        shown += " [" + apptest::textOf(w) + ": " + apptest::textOf(GetDlgItem(w, 12300)) + "]";
    return main;
}

void closeProgram(HWND main, PROCESS_INFORMATION& pi) {
    if (main) PostMessageW(main, WM_CLOSE, 0, 0);
    // Waits up to 10 s for a clean exit and then ends the process hard, with the handles closed in
    // either case.
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    pi = PROCESS_INFORMATION{};
}

} // namespace tansy::installtest
