/*
 * Runs a tool with CreateProcessW: an inheritable pipe's write end becomes the child's standard
 * output and error, NUL its input, and the extra variables are set in our own environment for the
 * run, so that the child inherits them. Handle closes each handle when it leaves scope, so every
 * early return releases what was opened.
 */
#include "base/process.h"
#include "base/command_line.h"

#include <windows.h>

namespace apkweld {

namespace {

std::wstring widen(const std::string &utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Sets the extra variables in our own environment for the time of one run:
// the child inherits them and they are removed again afterwards.
struct ScopedEnvironment {
    std::vector<std::wstring> names;
    explicit ScopedEnvironment(const ExtraEnvironment &extra) {
        for (const auto &[name, value] : extra) {
            names.push_back(widen(name));
            SetEnvironmentVariableW(names.back().c_str(), widen(value).c_str());
        }
    }
    ~ScopedEnvironment() {
        for (const auto &n : names) SetEnvironmentVariableW(n.c_str(), nullptr);
    }
};

} // namespace

ProcessResult runProcess(const Command &command, const ExtraEnvironment &extra,
                         const OutputSink &sink) {
    ProcessResult result;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &sa, 0)) return result;
    // Only the write end and NUL are meant for the child; the read end stays with us.
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    Handle nul;
    nul.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                        OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul.h;
    si.hStdOutput = writeEnd.h;
    si.hStdError = writeEnd.h;
    PROCESS_INFORMATION pi{};
    std::wstring line = widen(windowsCommandLine(command));
    ScopedEnvironment scoped(extra);
    // A null application name makes Windows take the program from the first token of the line;
    // CREATE_NO_WINDOW keeps a console tool from opening a window.
    BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &si, &pi);
    // Our copy of the write end is closed at once, so ReadFile fails once the child's copy closes
    // when it exits; nulling it keeps Handle from closing it a second time.
    CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;
    if (!ok) return result;
    Handle process, thread;
    process.h = pi.hProcess;
    thread.h = pi.hThread;
    result.started = true;

    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readEnd.h, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        std::string piece(buffer, n);
        result.output += piece;
        if (sink) sink(piece);
    }
    WaitForSingleObject(process.h, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    result.exitCode = static_cast<int>(code);
    return result;
}

} // namespace apkweld
