// Native stand-in of the file seam, used by the tests: the program's paths
// use backslashes, which become slashes here.
#include "platform/files.h"
#include "platform/files_detail.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tansy::files {
namespace {

std::string hostPath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

} // namespace

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(hostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool createFolders(const std::string& folder) {
    std::string path = hostPath(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t cut = path.find_last_of('/');
    if (cut != std::string::npos && cut > 0) createFolders(path.substr(0, cut));
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

namespace detail {

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(hostPath(path).c_str(), mode);
}

bool syncToDisk(std::FILE* f) {
    return ::fsync(::fileno(f)) == 0;
}

bool moveOver(const std::string& from, const std::string& to) {
    return std::rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

void removeFile(const std::string& path) {
    std::remove(hostPath(path).c_str());
}

} // namespace detail
} // namespace tansy::files
