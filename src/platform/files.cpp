#include "platform/files.h"

#include "platform/files_detail.h"

#include <cstdio>
#include <memory>

namespace tansy::files {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

} // namespace

std::string temporarySibling(const std::string& path) {
    return path + ".tmp";
}

bool readWholeFile(const std::string& path, std::string& content) {
    content.clear();
    std::FILE* raw = detail::openFile(path, "rb");
    if (!raw) return false;
    std::unique_ptr<std::FILE, FileCloser> f(raw);
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        content.append(buffer, n);
    if (std::ferror(f.get())) {
        content.clear();
        return false;
    }
    return true;
}

bool writeWholeFile(const std::string& path, std::string_view content) {
    std::FILE* raw = detail::openFile(path, "wb");
    if (!raw) return false;
    std::unique_ptr<std::FILE, FileCloser> f(raw);
    bool ok = std::fwrite(content.data(), 1, content.size(), f.get()) == content.size();
    return std::fclose(f.release()) == 0 && ok;
}

bool replaceFileContent(const std::string& path, std::string_view content) {
    const std::string temporary = temporarySibling(path);
    std::FILE* raw = detail::openFile(temporary, "wb");
    if (!raw) return false;
    std::unique_ptr<std::FILE, FileCloser> f(raw);
    bool ok = std::fwrite(content.data(), 1, content.size(), f.get()) == content.size();
    ok = std::fflush(f.get()) == 0 && ok;
    // The new bytes must be on the disk before the old file goes away.
    ok = detail::syncToDisk(f.get()) && ok;
    ok = std::fclose(f.release()) == 0 && ok;
    if (ok) ok = detail::moveOver(temporary, path);
    if (!ok) detail::removeFile(temporary);
    return ok;
}

bool replaceWithCopy(const std::string& source, const std::string& target) {
    std::string content;
    if (!readWholeFile(source, content)) return false;
    return replaceFileContent(target, content);
}

bool copyWholeFile(const std::string& from, const std::string& to) {
    std::string content;
    if (!readWholeFile(from, content)) return false;
    return writeWholeFile(to, content);
}

bool touchFile(const std::string& path) {
    std::FILE* f = detail::openFile(path, "ab");
    if (!f) return false;
    return std::fclose(f) == 0;
}

} // namespace tansy::files
