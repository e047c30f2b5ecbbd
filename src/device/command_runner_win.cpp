#include "device/command_runner.h"

#include "device/command_runner_platform.h"
#include "device/local_files.h"
#include "platform/codepage.h"
#include "platform/environment.h"

#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <vector>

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

namespace {

std::wstring wideOf(const ToolCall::Argument& argument) {
    if (!argument.utf8) {
        std::u16string text = ansiToUtf16(argument.value);
        return std::wstring(text.begin(), text.end());
    }
    const std::string& v = argument.value;
    if (v.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, v.data(), static_cast<int>(v.size()),
                                nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, v.data(), static_cast<int>(v.size()),
                            out.data(), n);
    return out;
}

std::wstring wideOf(const std::string& ansi) {
    return wideOf(ToolCall::Argument{ansi, false});
}

// One argument as the C runtime's command-line parser reads it back whole:
// in double quotes (which the argument cannot hold), with the backslashes
// before the closing quote doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    line += argument;
    size_t backslashes = 0;
    for (size_t i = argument.size(); i > 0 && argument[i - 1] == L'\\'; --i)
        ++backslashes;
    line.append(backslashes, L'\\');
    line += L'"';
}

// The tool's file as the command interpreter finds it: in the working
// folder, then along PATH, with the extension ".exe".
std::wstring findTool(const std::string& tool, const std::wstring& workingFolder) {
    std::wstring path = workingFolder;
    DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (n > 0) {
        std::wstring value(n, L'\0');
        n = GetEnvironmentVariableW(L"PATH", value.data(), n);
        value.resize(n);
        path += L";" + value;
    }
    std::wstring found(32768, L'\0');
    DWORD length = SearchPathW(path.c_str(), wideOf(tool).c_str(), L".exe",
                               static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0 || length >= found.size()) return {};
    found.resize(length);
    return found;
}

// Whatever the pipe holds now, without waiting for more.
void drainPipe(HANDLE pipe, std::string& output) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        char buffer[4096];
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &n,
                      nullptr) ||
            n == 0)
            return;
        output.append(buffer, n);
    }
}

} // namespace

bool runTool(const ToolCall& call, const std::string& workingFolder, std::string& output) {
    const std::wstring folder = wideOf(workingFolder);
    const std::wstring program = findTool(call.tool(), folder);
    if (program.empty()) return false;
    std::wstring line;
    appendQuoted(line, program);
    for (const ToolCall::Argument& a : call.arguments()) {
        line += L' ';
        appendQuoted(line, wideOf(a));
    }

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Only the pipe's end goes to the tool: a handle another thread is
    // handing to a tool of its own at the same moment stays out of this one.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> buffer(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
    const bool listed = size > 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  &writeEnd, sizeof writeEnd, nullptr, nullptr);
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    info.StartupInfo.wShowWindow = SW_HIDE;
    info.StartupInfo.hStdInput = nullptr;
    info.StartupInfo.hStdOutput = writeEnd;
    info.StartupInfo.hStdError = writeEnd;
    if (listed) info.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                           (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
                       nullptr, folder.c_str(), &info.StartupInfo, &process);
    if (listed) DeleteProcThreadAttributeList(attributes);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    CloseHandle(process.hThread);
    // The pipe is read while the tool runs (it would stop on a full pipe);
    // once it has ended, what it wrote is in the pipe. A copy of the pipe's
    // end that outlives the tool (a console host's) is not waited for.
    for (;;) {
        dispatchOneMessage();
        drainPipe(readEnd, output);
        if (WaitForSingleObject(process.hProcess, 10) != WAIT_TIMEOUT) break;
    }
    drainPipe(readEnd, output);
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return true;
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
