#include "device/local_files.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace tansy::localfs {

const char kSeparator = '/';

bool makeOneFolder(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace tansy::localfs
