#include "device/command_runner.h"

#include "device/command_runner_platform.h"
#include "device/local_files.h"
#include "platform/codepage.h"
#include "platform/environment.h"

#include <windows.h>

#include <shellapi.h>

#include <chrono>

namespace tansy {
namespace {

// One pending message of the calling thread, or a 1 ms nap when none waits.
void dispatchOneMessage() {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    } else {
        Sleep(1);
    }
}

} // namespace

ProcessHandle startProcess(const std::string& file, const std::string& parameters, int showMode) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = showMode;
    if (!ShellExecuteExA(&info)) return 0;
    return reinterpret_cast<ProcessHandle>(info.hProcess);
}

void waitForProcess(ProcessHandle handle) {
    runner::waitForExit(handle);
}

void releaseHandle(ProcessHandle& handle) {
    if (handle == 0) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = 0;
}

void pumpWait(unsigned milliseconds) {
    // GetTickCount moves in steps of about 16 ms on Windows, which would end
    // the wait early; the steady clock keeps the "at least".
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        dispatchOneMessage();
        Sleep(0);
    }
}

namespace runner {

std::string temporaryFolder() {
    return environmentValue("TEMP");
}

bool scriptText(std::string_view command, std::string_view workingFolder, bool captured,
                std::string& text) {
    // cmd reads a batch file in the console's (OEM) code page, not in ANSI:
    // written as it stands, a user folder with an accented letter would be
    // another folder for the "cd" and for every path of the command.
    return ansiToOem(batchFileText(command, workingFolder, captured), text);
}

ProcessHandle startScript(const std::string& scriptPath) {
    std::string interpreter = environmentValue("COMSPEC");
    if (interpreter.empty()) interpreter = "cmd.exe";
    // cmd drops the outer pair of quotes and keeps the inner pair, so a
    // folder with blanks stays one word.
    return startProcess(interpreter, "/c \"\"" + scriptPath + "\"\"", kShowHidden);
}

int waitForExit(ProcessHandle handle) {
    for (;;) {
        dispatchOneMessage();
        Sleep(0);
        if (WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 100) != WAIT_TIMEOUT) break;
    }
    // cmd /c ends with the status of the batch file's last command.
    DWORD code = 0;
    const bool known = handle != 0 && GetExitCodeProcess(reinterpret_cast<HANDLE>(handle), &code);
    releaseHandle(handle);
    return known ? static_cast<int>(code) : -1;
}

} // namespace runner
} // namespace tansy
