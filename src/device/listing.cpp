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

void parseRecursiveListing(std::string_view text, std::string_view storageRoot,
                           std::vector<std::string>& files) {
    // One copy without the carriage returns, trimmed of line breaks at both
    // ends and ended by one.
    std::string t;
    t.reserve(text.size() + 1);
    t.assign(text);
    t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
    size_t first = t.find_first_not_of('\n');
    if (first == std::string::npos) return;
    size_t last = t.find_last_not_of('\n');
    t.erase(last + 1);
    t.erase(0, first);
    t += '\n';

    std::string root = t.substr(0, t.find('\n'));
    while (!root.empty() && root.back() == ':')
        root.pop_back();
    if (root.empty()) return;

    // The root ends with "/", so the headers of its "Android" folder and of
    // every folder below it carry a doubled "/" after the root.
    cutMarkedBlocks(t, root + "/Android");

    // One pass: folders go straight to the list, files wait for them to end.
    // A doubled "/" is read as one; it cannot span two lines, so each line is
    // mended on its own.
    std::vector<std::string> fileEntries;
    std::string folder;
    bool folderInRoot = false; // entries of other folders could only be absolute
    std::string mended;
    forEachLine(t, [&](std::string_view line) {
        if (line.empty()) return;
        const char kind = line.front();
        if (kind != '/' && kind != 'd' && kind != '-') return;
        if (line.find("//") != std::string_view::npos) {
            mended = replaceAll(line, "//", "/");
            line = mended;
        }
        std::string_view name;
        if (kind == '/') {
            folder = currentFolderOf(line);
            folderInRoot = !storageRoot.empty() && startsWith(folder, storageRoot);
            if (folderInRoot) folder.erase(0, storageRoot.size());
        } else if (folderInRoot && entryName(line, name)) {
            if (kind == 'd' && name == "Android") return;
            std::string path;
            path.reserve(folder.size() + name.size() + 1);
            path.append(folder).append(name);
            if (kind == 'd') path += '/';
            if (!isSafeRelativePath(path)) return;
            (kind == 'd' ? files : fileEntries).push_back(std::move(path));
        }
    });
    files.insert(files.end(), std::make_move_iterator(fileEntries.begin()),
                 std::make_move_iterator(fileEntries.end()));
}

void parsePlainList(std::string_view text, std::vector<std::string>& files) {
    std::unordered_set<std::string_view> seen;
    forEachLine(text, [&](std::string_view line) {
        if (line.empty() || !seen.insert(line).second) return;
        if (isSafeRelativePath(line)) files.emplace_back(line);
    });
}

} // namespace tansy
