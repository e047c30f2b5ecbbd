#include "device/listing.h"

#include "common/text.h"

#include <unordered_set>

namespace tansy {
namespace {

// Cuts every stretch that starts at an occurrence of marker and runs up to and
// including the next blank line (or the end). One left-to-right pass: a copy
// of an earlier stretch elsewhere in the text starts with the marker too and
// ends at the same relative place, so it goes the same way.
std::string cutMarkedBlocks(const std::string& text, const std::string& marker) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(marker, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        size_t blank = text.find("\n\n", hit + marker.size());
        if (blank == std::string::npos) {
            pos = text.size();
            break;
        }
        pos = blank + 2;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string relativeTo(std::string path, std::string_view root) {
    if (!root.empty() && startsWith(path, root)) path.erase(0, root.size());
    return path;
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

void addEntry(std::string path, std::string_view root, std::vector<std::string>& files) {
    path = relativeTo(std::move(path), root);
    if (isSafeRelativePath(path)) files.push_back(std::move(path));
}

} // namespace

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find_first_of("\\:") != std::string_view::npos) return false;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(pos, end - pos) == "..") return false;
        pos = end + 1;
    }
    return true;
}

void parseRecursiveListing(std::string_view text, std::string_view storageRoot,
                           std::vector<std::string>& files) {
    std::string t = replaceAll(text, "\r", "");
    size_t first = t.find_first_not_of('\n');
    if (first == std::string::npos) return;
    size_t last = t.find_last_not_of('\n');
    t = t.substr(first, last - first + 1) + "\n";

    std::string root = t.substr(0, t.find('\n'));
    while (!root.empty() && root.back() == ':')
        root.pop_back();
    if (root.empty()) return;

    // The root ends with "/", so the headers of its "Android" folder and of
    // every folder below it carry a doubled "/" after the root.
    t = cutMarkedBlocks(t, root + "/Android");
    t = replaceAll(t, "//", "/");
    t = replaceAll(t, "\n\n", "\n");

    std::string folder;
    forEachLine(t, [&](std::string_view line) {
        std::string_view name;
        if (!line.empty() && line.front() == '/')
            folder = currentFolderOf(line);
        else if (!line.empty() && line.front() == 'd' && entryName(line, name) && name != "Android")
            addEntry(folder + std::string(name) + "/", storageRoot, files);
    });
    folder.clear();
    forEachLine(t, [&](std::string_view line) {
        std::string_view name;
        if (!line.empty() && line.front() == '/')
            folder = currentFolderOf(line);
        else if (!line.empty() && line.front() == '-' && entryName(line, name))
            addEntry(folder + std::string(name), storageRoot, files);
    });
}

void parsePlainList(std::string_view text, std::vector<std::string>& files) {
    std::unordered_set<std::string_view> seen;
    forEachLine(text, [&](std::string_view line) {
        if (line.empty() || !seen.insert(line).second) return;
        if (isSafeRelativePath(line)) files.emplace_back(line);
    });
}

} // namespace tansy
