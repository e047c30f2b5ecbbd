// Shared by the Windows-side device tests: Unix paths of the build as Wine
// sees them, a scratch folder in TEMP, and the adb stand-in on PATH.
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

inline std::string readFile(const std::string& path) {
    std::string content;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return content;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        content.append(buffer, n);
    CloseHandle(h);
    return content;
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

} // namespace tansy::wintest
