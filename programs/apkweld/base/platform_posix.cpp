/*
 * Gives the builder's platform functions for systems other than Windows, where arguments and
 * output already are UTF-8 bytes and pass through unconverted.
 */
#include "base/platform.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace apkweld {

Platform hostPlatform() { return Platform::Native; }

fs::path executableFolder() {
    std::error_code ec;
    // /proc/self/exe links to the running binary; if it cannot be read, the working directory is
    // returned instead.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

bool replaceFile(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    fs::rename(from, to, ec); // rename(2) replaces atomically
    return !ec;
}

void writeOut(const std::string &utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

bool programOnPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // Splits PATH at colons, e.g. "/usr/bin:/bin" checks /usr/bin then /bin; the <= keeps the
    // entry after the last colon, and empty entries are skipped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> utf8Arguments(int argc, char **argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace apkweld
