#include "platform.h"

#include <cstdio>
#include <unistd.h>

namespace apkweld {

Platform hostPlatform() { return Platform::Native; }

fs::path executableFolder() {
    std::error_code ec;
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

std::vector<std::string> utf8Arguments(int argc, char **argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace apkweld
