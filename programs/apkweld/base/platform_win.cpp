/*
 * Gives the builder's platform functions on Windows, converting between UTF-8 and the system's
 * UTF-16 in two passes: one call to learn the length, one to convert into a buffer of that size.
 */
#include "base/platform.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

namespace apkweld {

Platform hostPlatform() { return Platform::Windows; }

fs::path executableFolder() {
    wchar_t buffer[MAX_PATH * 4];
    // With no module handle this names the running executable; n counts its characters without the
    // terminating null.
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return fs::path(std::wstring(buffer, n)).parent_path();
}

bool replaceFile(const fs::path &from, const fs::path &to) {
    // REPLACE_EXISTING lets the move overwrite the target, and WRITE_THROUGH makes the call return
    // only after the move has reached the disk; nonzero means success.
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void writeOut(const std::string &utf8) {
    // The wizard reads our output in the OEM code page, as a console shows it.
    std::string out;
    // A zero-length input would make the conversion calls fail, so empty text writes nothing;
    // characters missing from the OEM code page become "?".
    if (!utf8.empty()) {
        int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
        int m = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), n, nullptr, 0, "?", nullptr);
        out.resize(static_cast<size_t>(m));
        WideCharToMultiByte(CP_OEMCP, 0, wide.data(), n, out.data(), m, "?", nullptr);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

bool programOnPath(const std::string &name) {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring dirs(size, L'\0');
    // The first call returns the size including the null, the second the length without it, which
    // trims the string to the variable's text.
    if (size) dirs.resize(GetEnvironmentVariableW(L"PATH", dirs.data(), size));
    const std::wstring wname(name.begin(), name.end());
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(L';', start);
        if (end == std::wstring::npos) end = dirs.size();
        std::wstring dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
            // The bare name is tried last, so "java" in C:\jdk\bin finds C:\jdk\bin\java.exe
            // first; any existing file that is not a folder counts as found.
            for (const wchar_t *ext : {L".exe", L".bat", L".cmd", L""}) {
                const DWORD attributes = GetFileAttributesW((dir + wname + ext).c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                    return true;
            }
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::string> utf8Arguments(int, char **) {
    std::vector<std::string> out;
    int n = 0;
    LPWSTR *args = CommandLineToArgvW(GetCommandLineW(), &n);
    // argc and argv are ignored in favour of the wide command line; index 0, the program itself,
    // is skipped.
    for (int i = 1; args && i < n; ++i) {
        int len = WideCharToMultiByte(CP_UTF8, 0, args[i], -1, nullptr, 0, nullptr, nullptr);
        // len counts the terminating null, so the string is sized one character shorter.
        std::string s(static_cast<size_t>(len > 0 ? len - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, args[i], -1, s.data(), len, nullptr, nullptr);
        out.push_back(s);
    }
    LocalFree(args);
    return out;
}

} // namespace apkweld
