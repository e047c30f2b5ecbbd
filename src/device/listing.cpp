#include "device/listing.h"

#include "common/text.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool isDeviceRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t componentStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (path.substr(componentStart, i - componentStart) == "..") return false;
        componentStart = i + 1;
    }
    return true;
}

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

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9: Windows opens the device instead
// of a file of that name, whatever follows the first dot.
bool isDeviceName(std::string_view component) {
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    const std::string lower = ansiLower(base);
    if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") return true;
    return lower.size() == 4 && (startsWith(lower, "com") || startsWith(lower, "lpt")) &&
           lower[3] >= '1' && lower[3] <= '9';
}

} // namespace

bool hasNameWindowsForbids(std::string_view path) {
    size_t componentStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (isDeviceName(path.substr(componentStart, i - componentStart))) return true;
            componentStart = i + 1;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(path[i]);
        if (u < 0x20 || std::string_view("<>:\"\\|?*").find(path[i]) != std::string_view::npos)
            return true;
    }
    return false;
}

bool isCopyablePath(std::string_view path) {
    return isSafeRelativePath(path) && !hasNameWindowsForbids(path);
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True when the date that ends just before end is "YYYY-MM-DD" (toybox,
// toolbox) or "Mon DD" / "Mon  D" (busybox), with a blank in front.
bool dateEndsAt(std::string_view line, size_t end) {
    if (end >= 11 && line[end - 11] == ' ') {
        const std::string_view d = line.substr(end - 10, 10);
        if (isDigit(d[0]) && isDigit(d[1]) && isDigit(d[2]) && isDigit(d[3]) && d[4] == '-' &&
            isDigit(d[5]) && isDigit(d[6]) && d[7] == '-' && isDigit(d[8]) && isDigit(d[9]))
            return true;
    }
    size_t i = end;
    size_t digits = 0;
    while (i > 0 && isDigit(line[i - 1]) && digits < 2) {
        --i;
        ++digits;
    }
    if (digits == 0 || i == 0 || line[i - 1] != ' ') return false;
    while (i > 0 && line[i - 1] == ' ')
        --i;
    return i >= 4 && line[i - 4] == ' ' && isLetter(line[i - 3]) && isLetter(line[i - 2]) &&
           isLetter(line[i - 1]);
}

// Where the name of a long-form line starts: after the time ("HH:MM") and
// the blank that follow the date, so that a name may hold colons ("Song:
// Remix.mp3"). The time's colon is the line's first: the type, the
// permissions, the owner, the group and the size hold none. A line without a
// recognisable date and time keeps the older rule: after the first blank
// that follows the line's last colon. npos when there is no name.
size_t nameStart(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::string_view::npos;
    if (colon >= 3 && colon + 3 < line.size() && line[colon - 3] == ' ' &&
        isDigit(line[colon - 2]) && isDigit(line[colon - 1]) && isDigit(line[colon + 1]) &&
        isDigit(line[colon + 2]) && line[colon + 3] == ' ' && dateEndsAt(line, colon - 3))
        return colon + 4;
    const size_t blank = line.find(' ', line.rfind(':'));
    return blank == std::string_view::npos ? blank : blank + 1;
}

// Reads the lines of a listing once the "Android" subtree is gone: folders go
// to a list of their own, files straight to the result, and the folders are
// put before the files at the end. A doubled "/" is read as one; it cannot
// span two lines, so each line is mended on its own. A listing holds hundreds
// of thousands of entry lines and a few headers, so an entry line is read in
// one short pass over its end, and a path is built only for an entry that is
// kept.
class ListingReader {
  public:
    ListingReader(std::string_view storageRoot, std::vector<std::string>& files)
        : storageRoot_(storageRoot), files_(files), start_(files.size()) {}

    // Room for lineCount entries, so that the result never moves its entries
    // while it grows.
    void expect(size_t lineCount) { files_.reserve(files_.size() + lineCount); }

    void line(std::string_view line) {
        if (line.empty()) return;
        const char kind = line.front();
        if (kind == '/')
            header(line);
        else if ((kind == 'd' || kind == '-') && folderInRoot_)
            entry(kind == 'd', line);
    }

    void finish() {
        files_.insert(files_.begin() + static_cast<std::ptrdiff_t>(start_),
                      std::make_move_iterator(folders_.begin()),
                      std::make_move_iterator(folders_.end()));
    }

  private:
    void header(std::string_view line) {
        if (line.find("//") != std::string_view::npos) {
            mended_ = replaceAll(line, "//", "/");
            line = mended_;
        }
        folder_ = currentFolderOf(line);
        // Entries of a folder outside the root could only be absolute.
        folderInRoot_ = !storageRoot_.empty() && startsWith(folder_, storageRoot_);
        if (folderInRoot_) folder_.erase(0, storageRoot_.size());
        folderSafe_ = folder_.empty() || isDeviceRelativePath(folder_);
    }

    void entry(bool isFolder, std::string_view line) {
        const size_t start = nameStart(line);
        if (start == std::string_view::npos) return;
        std::string_view name = line.substr(start);
        if (name.empty()) return;
        bool slash = false;
        for (const char c : name)
            slash |= c == '/';
        if (slash && name.find("//") != std::string_view::npos) {
            mended_ = replaceAll(name, "//", "/");
            name = mended_;
        }
        if (isFolder && name == "Android") return;
        // The device-path rule, with the folder's part checked once per
        // folder: on its own, a name without "/" breaks it only as "..". A
        // name the computer cannot hold is kept, for the selection to mark.
        if (!slash && (!folderSafe_ || name == "..")) return;
        // One allocation, and the closing "/" of a folder is already there.
        std::string path(folder_.size() + name.size() + (isFolder ? 1 : 0), '/');
        folder_.copy(path.data(), folder_.size());
        name.copy(path.data() + folder_.size(), name.size());
        if (slash && !isDeviceRelativePath(path)) return;
        (isFolder ? folders_ : files_).push_back(std::move(path));
    }

    std::string_view storageRoot_;
    std::vector<std::string>& files_;
    const size_t start_;
    std::vector<std::string> folders_;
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
// with the same result as on the copy without carriage returns. Counts the
// line breaks on the way. A listing from an older device has a carriage
// return on every line, so they are looked at sixteen bytes at a time where
// the processor can; the bytes left over go one by one.
bool readableInPlace(std::string_view text, std::string_view marker, size_t& lineBreaks) {
    const char* p = text.data();
    const size_t n = text.size();
    lineBreaks = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    // Each byte is looked at with the one after it, so the last byte is
    // left to the loop below. Byte counters hold 255 at most.
    while (n - i > 16) {
        const size_t stop = i + std::min<size_t>(255 * 16, (n - 1 - i) / 16 * 16);
        __m128i breaks = _mm_setzero_si128(), stray = _mm_setzero_si128();
        for (; i < stop; i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            breaks = _mm_sub_epi8(breaks, _mm_cmpeq_epi8(here, lf));
            stray = _mm_or_si128(
                stray, _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr)));
        }
        if (_mm_movemask_epi8(stray) != 0) return false;
        const __m128i sums = _mm_sad_epu8(breaks, _mm_setzero_si128());
        lineBreaks += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                      static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == '\n') ++lineBreaks;
        if (p[i] == '\r' && i + 1 < n && p[i + 1] != '\n') return false;
    }
    for (size_t m = text.find(marker); m != std::string_view::npos; m = text.find(marker, m + 1))
        if (m > 0 && text[m - 1] != '\n') return false;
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

    size_t lineBreaks = 0;
    if (!root.empty() && readableInPlace(text, marker, lineBreaks)) {
        reader.expect(lineBreaks + 1);
        // Each line where it is: a line that starts with the marker opens a
        // stretch that the next empty line closes.
        bool cutting = false;
        forEachLine(text, [&](std::string_view line) {
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (cutting) {
                cutting = !line.empty();
                return;
            }
            if (!line.empty() && line.front() == marker.front() && startsWith(line, marker)) {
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
        if (isDeviceRelativePath(line)) files.emplace_back(line);
    });
}

} // namespace tansy
