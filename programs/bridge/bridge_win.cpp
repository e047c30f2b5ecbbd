// A Windows console program that stands for a Linux program of the host
// when Tansy APK runs under Wine. Copied under a tool's name into the tools folder
// (adb.exe, keytool.exe, ...), it runs the host program of that name with the
// same arguments, Windows paths among them turned into host paths, and
// relays its standard output, standard error and exit code.
//
// Wine starts a host program from its Z:\ path, but the Windows side can
// neither wait for it through the process handle nor read its output through
// inherited handles. So the host side runs a small shell script that sends
// the output to files and writes a "done" file with the exit code last; the
// bridge relays the files as they grow and ends when the done file appears.
#include "bridge_script.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using tansy::bridge::ScriptPaths;

typedef char*(CDECL* UnixNameFn)(LPCWSTR);

std::string toUtf8(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring fromUtf8(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

struct UnixNames {
    UnixNameFn fn = nullptr;
    std::string of(const std::wstring& windowsPath) const {
        char* p = fn(windowsPath.c_str());
        if (!p) return {};
        std::string out = p;
        HeapFree(GetProcessHeap(), 0, p);
        return out;
    }
};

void writeAll(HANDLE h, const char* data, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(h, data, size, &written, nullptr) || written == 0) return;
        data += written;
        size -= written;
    }
}

// Relays what a growing file holds beyond offset to the given handle.
void relayNew(const std::wstring& path, long long& offset, HANDLE to) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (SetFilePointerEx(f, at, nullptr, FILE_BEGIN)) {
        char buf[8192];
        DWORD got = 0;
        while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) {
            writeAll(to, buf, got);
            offset += got;
        }
    }
    CloseHandle(f);
}

std::string readSmallFile(const std::wstring& path) {
    std::string out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    return out;
}

bool writeFile(const std::wstring& path, const std::string& text) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
    return ok && written == text.size();
}

int fail(const std::string& tool, const std::string& why) {
    std::string line = tool + ": " + why + "\r\n";
    writeAll(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()));
    return 1;
}

} // namespace

int main() {
    wchar_t modulePath[MAX_PATH];
    DWORD len = GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    std::wstring module(modulePath, len);
    const std::string tool = tansy::bridge::toolNameFromModulePath(toUtf8(module));

    UnixNames unix;
    unix.fn = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unix.fn) return fail(tool, "this bridge runs host programs and works only under Wine");

    std::wstring folder = module.substr(0, module.find_last_of(L"\\/") + 1);
    const std::string host =
        tansy::bridge::hostProgramFor(tool, readSmallFile(folder + L"bridges.txt"));

    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = toUtf8(argv[i]);
        if (tansy::bridge::isDrivePath(a)) {
            std::string u = unix.of(argv[i]);
            if (!u.empty()) a = u;
        }
        args.push_back(a);
    }
    LocalFree(argv);

    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring work = std::wstring(temp) + L"bridge-" + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(GetTickCount()) + L"\\";
    if (!CreateDirectoryW(work.c_str(), nullptr))
        return fail(tool, "cannot create a temporary folder in " + toUtf8(temp));

    const std::wstring outW = work + L"out", errW = work + L"err", doneW = work + L"done",
                       scriptW = work + L"run.sh";
    ScriptPaths paths;
    paths.workFolder = unix.of(cwd);
    paths.outFile = unix.of(outW);
    paths.errFile = unix.of(errW);
    paths.doneFile = unix.of(doneW);
    std::string hostTemp = unix.of(temp);
    while (hostTemp.size() > 1 && hostTemp.back() == '/') hostTemp.pop_back();
    if (!hostTemp.empty()) paths.environment.emplace_back("TEMP", hostTemp);
    // Our builder finds the installation's default certificate and key here.
    paths.environment.emplace_back("APKWELD_TOOLS_FOLDER", unix.of(folder));
    const std::string script = tansy::bridge::buildScript(tool, host, args, paths);

    int code = 1;
    if (!writeFile(scriptW, script)) {
        code = fail(tool, "cannot write the bridge script");
    } else {
        std::wstring cmd = L"Z:\\bin\\sh \"" + fromUtf8(unix.of(scriptW)) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi)) {
            code = fail(tool, "cannot start the host shell /bin/sh");
        } else {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            long long outAt = 0, errAt = 0;
            HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
            while (GetFileAttributesW(doneW.c_str()) == INVALID_FILE_ATTRIBUTES) {
                relayNew(outW, outAt, out);
                relayNew(errW, errAt, err);
                Sleep(15);
            }
            relayNew(outW, outAt, out);
            relayNew(errW, errAt, err);
            code = std::atoi(readSmallFile(doneW).c_str());
        }
    }
    for (const std::wstring& f : {outW, errW, doneW, scriptW}) DeleteFileW(f.c_str());
    RemoveDirectoryW(work.c_str());
    return code;
}
