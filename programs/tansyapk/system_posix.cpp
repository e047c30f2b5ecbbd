/*
 * POSIX side of system.h: paths are UTF-8, and the folders it returns end with '/'. Most calls
 * report failure through an empty result or false, using the error_code overloads of
 * std::filesystem. hostText converts the project's ANSI text to UTF-8.
 */
#include "system.h"

#include "platform/codepage.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tansyapk {

namespace fs = std::filesystem;

const char kSeparator = '/';
const char kPathListSeparator = ':';
const char kToolName[] = "apkweld";

namespace {

std::string withSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

bool isTerminal(Stream stream) {
    return ::isatty(stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void writeText(Stream stream, const std::string& text) {
    std::FILE* f = stream == Stream::out ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

void setVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

std::string programFolder() {
    std::error_code error;
    // The running program's path is read from /proc/self/exe; if that fails, the current folder ./
    // is returned.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("./") : withSeparator(self.parent_path().string());
}

std::string absoluteFolder(const std::string& path) {
    std::error_code error;
    // canonical resolves symbolic links and fails for a path that does not exist, which gives the
    // empty result.
    const fs::path p = fs::canonical(path, error);
    if (error || !fs::is_directory(p, error)) return {};
    return withSeparator(p.string());
}

std::string absoluteFile(const std::string& path) {
    std::error_code error;
    const fs::path p = fs::absolute(path, error);
    // If the path cannot be made absolute it is returned unchanged; otherwise . and .. parts are
    // folded lexically, without touching the disk.
    return error ? path : p.lexically_normal().string();
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isExecutable(const std::string& path) {
    return isFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string makePrivateFolder(const std::string& temporaryFolder) {
    // mkdtemp replaces the six X with a unique suffix, creates the folder with owner-only access
    // and writes the name back into pattern.
    std::string pattern = withSeparator(temporaryFolder) + "tansyapk-XXXXXX";
    return ::mkdtemp(pattern.data()) ? withSeparator(pattern) : std::string();
}

void removeFolder(const std::string& folder) {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
}

std::string hostText(const std::string& ansi) {
    return tansy::ansiToUtf8(ansi);
}

} // namespace tansyapk
