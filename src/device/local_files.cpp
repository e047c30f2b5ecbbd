#include "device/local_files.h"

#include "common/text.h"

#include <cstdio>

namespace tansy::localfs {

bool makeOneFolder(const std::string& path); // in local_files_win/_posix

bool createFolderTree(std::string_view path) {
    std::string p = trimBlanks(path);
    while (p.size() > 1 && p.back() == kSeparator)
        p.pop_back();
    if (p.empty()) return false;
    // Walk the prefixes that end just before a separator; the first one is a
    // drive ("C:") or the file-system root, which always exists.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != kSeparator) continue;
        std::string prefix = p.substr(0, i);
        if (prefix.size() == 2 && prefix[1] == ':') continue;
        if (!folderExists(prefix) && !makeOneFolder(prefix)) return false;
    }
    return folderExists(p);
}

bool deleteFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

} // namespace tansy::localfs
