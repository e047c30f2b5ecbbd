// Shared by the Windows-side device tests: Unix paths of the build as Wine
// sees them, a scratch folder in TEMP, the adb stand-in on PATH and the
// companion-app stand-in on the loopback network.
#pragma once

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tansy::wintest {

// Wine maps the Unix file system to drive Z:.
inline std::string winPath(const std::string& unixPath) {
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

inline std::string envValue(const char* name) {
    char buffer[32768];
    DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

inline void putAdbStandInOnPath() {
    std::string adbFolder = winPath(std::string(TANSY_BINARY_DIR) + "/programs/adbemu");
    std::string path = envValue("PATH");
    if (path.find(adbFolder) == std::string::npos)
        SetEnvironmentVariableA("PATH", (adbFolder + ";" + path).c_str());
}

inline bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Everything left to read from an open file, which it closes; empty for an
// invalid handle.
inline std::string readAndClose(HANDLE h) {
    std::string content;
    if (h == INVALID_HANDLE_VALUE) return content;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(h);
    return content;
}

inline std::string readFile(const std::string& path) {
    return readAndClose(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
}

// A fresh folder below TEMP (with a blank in its name), with a trailing
// backslash; removed with its content at the end of the test.
inline std::string scratchFolder(const char* tag) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "tansy " + tag + " " +
                         std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

class ScratchFolder {
  public:
    explicit ScratchFolder(const char* tag) : path_(scratchFolder(tag)) {}
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_.substr(0, path_.size() - 1), ec);
        if (ec) std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(), ec.message().c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// WiFi discovery broadcasts to the host's own network: WiFi tests run only
// inside the private, loopback-only namespace that ./dev runs the tests in.
// Empty when they may run, else the reason to skip.
inline std::string whyNoWifi() {
    if (envValue("TANSY_IN_NETNS") == "1") return {};
    return "WiFi tests broadcast; they run only inside the private network namespace "
           "(./dev wintest sets TANSY_IN_NETNS=1)";
}

// The companion app on the loopback network (the Windows build of its
// stand-in), answering from a device folder and logging into a state folder
// (with a trailing backslash); ended with the test.
class CompanionStandIn {
  public:
    CompanionStandIn(const std::string& deviceFolder, const std::string& stateFolder)
        : ready_(stateFolder + "ready") {
        const std::string exe =
            winPath(std::string(TANSY_BINARY_DIR) + "/programs/companionemu/companionemu.exe");
        std::string line = "\"" + exe + "\" \"" + deviceFolder + "\" \"" +
                           stateFolder.substr(0, stateFolder.size() - 1) + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                            nullptr, nullptr, &si, &pi_))
            return;
        for (int i = 0; i < 1000 && !fileExists(ready_); ++i)
            Sleep(10);
    }
    ~CompanionStandIn() {
        if (!pi_.hProcess) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    CompanionStandIn(const CompanionStandIn&) = delete;
    CompanionStandIn& operator=(const CompanionStandIn&) = delete;
    bool ready() const { return pi_.hProcess && fileExists(ready_); }

  private:
    std::string ready_;
    PROCESS_INFORMATION pi_{};
};

} // namespace tansy::wintest
