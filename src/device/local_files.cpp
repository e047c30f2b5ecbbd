#include "device/local_files.h"

#include "common/text.h"

#include <cstdio>
#include <memory>

namespace tansy::localfs {

bool makeOneFolder(const std::string& path); // in local_files_win/_posix

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
} // namespace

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

bool readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        content.append(buffer, n);
    return std::ferror(f.get()) == 0;
}

bool writeWholeFile(const std::string& path, std::string_view content) {
    FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (!content.empty() &&
        std::fwrite(content.data(), 1, content.size(), f.get()) != content.size())
        return false;
    return std::fclose(f.release()) == 0;
}

bool deleteFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

} // namespace tansy::localfs
