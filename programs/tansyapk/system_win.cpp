/*
 * Windows side of system.h, built on the ANSI Win32 calls so that paths stay in the ANSI code
 * page. The folders it returns end with a backslash, though a trailing slash is also accepted as
 * one. Only console output is converted, to UTF-16. hostText returns the project's text unchanged.
 */
#include "system.h"

#include "platform/codepage.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace tansyapk {

const char kSeparator = '\\';
const char kPathListSeparator = ';';
const char kToolName[] = "apkweld.exe";

namespace {

std::string withSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    return folder;
}

HANDLE handleOf(Stream stream) {
    return GetStdHandle(stream == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::string fullPath(const std::string& path) {
    char buffer[MAX_PATH * 4];
    // A result of 0 (failure), or one too long for the buffer, leaves the path as it was given.
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

} // namespace

bool isTerminal(Stream stream) {
    DWORD mode = 0;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

// On a console the text goes in as UTF-16, so that accented letters show
// whatever the console's code page; redirected, it stays ANSI.
void writeText(Stream stream, const std::string& text) {
    HANDLE h = handleOf(stream);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(h, &mode)) {
        const std::u16string wide = tansy::ansiToUtf16(text);
        WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::FILE* f = stream == Stream::out ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

void setVariable(const char* name, const std::string& value) {
    SetEnvironmentVariableA(name, value.c_str());
}

std::string programFolder() {
    char buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    std::string path(buffer, n < sizeof buffer ? n : 0);
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".\\") : path.substr(0, cut + 1);
}

std::string absoluteFolder(const std::string& path) {
    if (!isFolder(path)) return {};
    return withSeparator(fullPath(path));
}

std::string absoluteFile(const std::string& path) {
    return fullPath(path);
}

bool isFolder(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isFile(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool isExecutable(const std::string& path) {
    // Any existing file counts, since no execute permission is checked.
    return isFile(path);
}

bool isAbsolute(const std::string& path) {
    // Accepts a drive path such as C:\x or C:/x and a UNC path such as \\server\x; a rooted \x
    // without a drive does not count.
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (path.size() >= 2 && path[0] == '\\' && path[1] == '\\');
}

std::string makePrivateFolder(const std::string& temporaryFolder) {
    const std::string base =
        withSeparator(temporaryFolder) + "tansyapk-" + std::to_string(GetCurrentProcessId()) + "-";
    // Names are tansyapk-<process id>-<tick count + i>; a name already taken moves on to the next
    // number, up to 1000 tries, while any other error gives up at once.
    for (unsigned i = 0; i < 1000; ++i) {
        const std::string folder = base + std::to_string(GetTickCount() + i);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return withSeparator(folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

void removeFolder(const std::string& folder) {
    if (folder.empty()) return;
    WIN32_FIND_DATAA found;
    const std::string dir = withSeparator(folder);
    // Deletes depth first, emptying the folder before removing it, since RemoveDirectoryA only
    // removes an empty folder.
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // The . and .. entries must be skipped, or the recursion would climb out of the
            // folder.
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeFolder(dir + name);
            else
                DeleteFileA((dir + name).c_str());
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

std::string hostText(const std::string& ansi) {
    return ansi;
}

} // namespace tansyapk
