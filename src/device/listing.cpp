#include "device/listing.h"

#include "common/text.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace tansy {
namespace {

// Cuts every stretch that starts at an occurrence of marker and runs up to and
// including the next blank line (or the end). One left-to-right pass: a copy
// of an earlier stretch elsewhere in the text starts with the marker too and
// ends at the same relative place, so it goes the same way.
void cutMarkedBlocks(std::string& text, const std::string& marker) {
    size_t out = 0; // the kept text is moved to the front, in place
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(marker, pos);
        if (hit == std::string::npos) break;
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(pos),
                  text.begin() + static_cast<std::ptrdiff_t>(hit),
                  text.begin() + static_cast<std::ptrdiff_t>(out));
        out += hit - pos;
        size_t blank = text.find("\n\n", hit + marker.size());
        if (blank == std::string::npos) {
            pos = text.size();
            break;
        }
        pos = blank + 2;
    }
    if (out == pos) return; // nothing cut
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
              text.begin() + static_cast<std::ptrdiff_t>(out));
    text.resize(out + (text.size() - pos));
}

// The name of a long-form entry: everything after the first blank that
// follows the line's last colon (the one in the time).
bool entryName(std::string_view line, std::string_view& name) {
    size_t colon = line.rfind(':');
    if (colon == std::string_view::npos) return false;
    size_t blank = line.find(' ', colon);
    if (blank == std::string_view::npos) return false;
    name = line.substr(blank + 1);
    return !name.empty();
}

template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::string currentFolderOf(std::string_view header) {
    std::string folder(header.substr(0, header.size() - 1));
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder += '/';
    return folder;
}

} // namespace

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t componentStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        const char c = i < path.size() ? path[i] : '/';
        if (c == '\\' || c == ':') return false;
        if (c != '/') continue;
        if (i - componentStart == 2 && path[componentStart] == '.' &&
            path[componentStart + 1] == '.')
            return false;
        componentStart = i + 1;
    }
    return true;
}

namespace {

// Reads the lines of a listing once the "Android" subtree is gone: folders go
// straight to the list, files wait for the folders to end. A doubled "/" is
// read as one; it cannot span two lines, so each line is mended on its own.
class ListingReader {
  public:
    ListingReader(std::string_view storageRoot, std::vector<std::string>& files)
        : storageRoot_(storageRoot), files_(files) {}

    void line(std::string_view line) {
        if (line.empty()) return;
        const char kind = line.front();
        if (kind != '/' && kind != 'd' && kind != '-') return;
        // Entry lines seldom hold a "/": one search tells both the doubled
        // "/" and a name that needs the whole safe-path rule.
        const bool slash = line.find('/') != std::string_view::npos;
        if (slash && line.find("//") != std::string_view::npos) {
            mended_ = replaceAll(line, "//", "/");
            line = mended_;
        }
        std::string_view name;
        if (kind == '/') {
            folder_ = currentFolderOf(line);
            // Entries of a folder outside the root could only be absolute.
            folderInRoot_ = !storageRoot_.empty() && startsWith(folder_, storageRoot_);
            if (folderInRoot_) folder_.erase(0, storageRoot_.size());
            folderSafe_ = folder_.empty() || isSafeRelativePath(folder_);
        } else if (folderInRoot_ && entryName(line, name)) {
            if (kind == 'd' && name == "Android") return;
            std::string path;
            path.reserve(folder_.size() + name.size() + 1);
            path.append(folder_).append(name);
            if (kind == 'd') path += '/';
            if (!safePath(name, path, slash)) return;
            (kind == 'd' ? files_ : fileEntries_).push_back(std::move(path));
        }
    }

    // The safe-path rule, with the folder's part checked once per folder.
    bool safePath(std::string_view name, const std::string& path, bool lineHasSlash) const {
        if (lineHasSlash && name.find('/') != std::string_view::npos)
            return isSafeRelativePath(path);
        if (!folderSafe_ || name.empty() || name == "..") return false;
        if (folder_.empty() && name.front() == '/') return false;
        return name.find_first_of("\\:") == std::string_view::npos;
    }

    void finish() {
        files_.insert(files_.end(), std::make_move_iterator(fileEntries_.begin()),
                      std::make_move_iterator(fileEntries_.end()));
    }

  private:
    std::string_view storageRoot_;
    std::vector<std::string>& files_;
    std::vector<std::string> fileEntries_;
    std::string folder_;
    bool folderInRoot_ = false;
    bool folderSafe_ = false;
    std::string mended_;
};

std::string rootOf(std::string_view firstLine) {
    std::string root(firstLine);
    while (!root.empty() && root.back() == ':')
        root.pop_back();
    return root;
}

// True when every carriage return ends a line, and every occurrence of the
// marker starts one: then the listing can be read line by line where it is,
// with the same result as on the copy without carriage returns.
bool readableInPlace(std::string_view text, std::string_view marker) {
    for (size_t p = text.find('\r'); p != std::string_view::npos; p = text.find('\r', p + 1))
        if (p + 1 < text.size() && text[p + 1] != '\n') return false;
    for (size_t p = text.find(marker); p != std::string_view::npos; p = text.find(marker, p + 1))
        if (p > 0 && text[p - 1] != '\n') return false;
    return true;
}

} // namespace

void parseRecursiveListing(std::string_view text, std::string_view storageRoot,
                           std::vector<std::string>& files) {
    // The root is the first line that is not empty, without its colons.
    std::string_view firstLine;
    size_t pos = 0;
    while (pos < text.size() && firstLine.empty()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        firstLine = text.substr(pos, end - pos);
        pos = end + 1;
        while (!firstLine.empty() && firstLine.back() == '\r')
            firstLine.remove_suffix(1);
    }
    // The root ends with "/", so the headers of its "Android" folder and of
    // every folder below it carry a doubled "/" after the root.
    const std::string root = rootOf(firstLine);
    const std::string marker = root + "/Android";
    ListingReader reader(storageRoot, files);

    if (!root.empty() && readableInPlace(text, marker)) {
        // Each line where it is: a line that starts with the marker opens a
        // stretch that the next empty line closes.
        bool cutting = false;
        forEachLine(text, [&](std::string_view line) {
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (cutting) {
                cutting = !line.empty();
                return;
            }
            if (startsWith(line, marker)) {
                cutting = true;
                return;
            }
            reader.line(line);
        });
        reader.finish();
        return;
    }

    // A copy without the carriage returns, trimmed of line breaks at both
    // ends and ended by one.
    std::string t(text);
    t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
    size_t first = t.find_first_not_of('\n');
    if (first == std::string::npos) return;
    size_t last = t.find_last_not_of('\n');
    t.erase(last + 1);
    t.erase(0, first);
    t += '\n';
    const std::string copyRoot = rootOf(std::string_view(t).substr(0, t.find('\n')));
    if (copyRoot.empty()) return;
    cutMarkedBlocks(t, copyRoot + "/Android");
    forEachLine(t, [&](std::string_view line) { reader.line(line); });
    reader.finish();
}

void parsePlainList(std::string_view text, std::vector<std::string>& files) {
    std::unordered_set<std::string_view> seen;
    forEachLine(text, [&](std::string_view line) {
        if (line.empty() || !seen.insert(line).second) return;
        if (isSafeRelativePath(line)) files.emplace_back(line);
    });
}

} // namespace tansy
