/*
 * Converts path text from a script into file-system paths, with a Wine drive lookup outside
 * Windows, reads and writes whole files, and picks the temporary and working folders. writeFile
 * and FileWriter share one disk budget (gDiskSpace) and one flag (gLastWriteFull) that records
 * whether the last failure was a full disk. writeFailure reads that flag, so it must come right
 * after the failed write, before another write resets it. A FileWriter must be opened before
 * writing and closed to learn whether every write succeeded.
 */
#include "base/paths.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace apkweld {

namespace {

#ifndef _WIN32
// A script written by the wizard under Wine names Windows drive paths; the
// native builder behind a bridge finds them through the prefix's drive links.
bool wineDrive(const std::string &s, fs::path &out) {
    // Only text that starts with a letter and a colon, such as `C:/apps/x.apk`, is a drive path;
    // anything else is left to the caller.
    if (s.size() < 2 || s[1] != ':' || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    const char *prefix = std::getenv("WINEPREFIX");
    const char *home = std::getenv("HOME");
    // WINEPREFIX comes first, then ~/.wine; with neither variable set, no drive can be found.
    fs::path root = prefix && *prefix ? fs::path(prefix) : home ? fs::path(home) / ".wine" : fs::path();
    if (root.empty()) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    // `D:/work/a.apk` with HOME=/home/u becomes /home/u/.wine/dosdevices/d:/work/a.apk, provided
    // that drive link exists.
    fs::path drive = root / "dosdevices" / (std::string(1, letter) + ":");
    std::error_code ec;
    if (!fs::exists(drive, ec)) return false;
    std::string rest = s.substr(2);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    // Leading slashes were dropped because appending an absolute path would replace the drive
    // instead of extending it.
    out = drive / fs::u8path(rest);
    return true;
}
#endif

} // namespace

fs::path scriptPath(const std::string &text) {
    std::string s = text;
    // Backslashes become slashes first, so `C:\x` and `C:/x` are treated alike on every platform.
    for (char &c : s)
        if (c == '\\') c = '/';
#ifndef _WIN32
    fs::path drive;
    if (wineDrive(s, drive)) return drive;
#endif
    return fs::u8path(s);
}

bool isAbsoluteScriptPath(const std::string &t) {
    // A leading slash or backslash, or a letter followed by a colon, counts as absolute on every
    // platform.
    if (!t.empty() && (t[0] == '/' || t[0] == '\\')) return true;
    return t.size() >= 2 && t[1] == ':' &&
           ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z'));
}

fs::path resolveSource(const std::string &localFolder, const std::string &text) {
    // With no local folder, a relative text stays relative to the current directory.
    if (isAbsoluteScriptPath(text) || localFolder.empty()) return scriptPath(text);
    return scriptPath(localFolder) / scriptPath(text);
}

bool packagePath(const fs::path &root, const std::string &text, fs::path &out) {
    // Empty text is refused, so it can never name the root itself.
    if (text.empty() || isAbsoluteScriptPath(text)) return false;
    fs::path rel = scriptPath(text);
    // Components are checked after separator conversion, so `a\..\..\x` is caught as well as
    // `a/../x`.
    for (const auto &part : rel)
        if (part == "..") return false;
    out = root / rel;
    return true;
}

std::string displayPath(const fs::path &p) {
    // The copy handles u8string returning char8_t text from C++20 on.
    auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

bool readFile(const fs::path &p, std::string &out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // Reaching the end of the file sets failbit, not badbit, so only a real read error fails here.
    return !in.bad();
}

void reserveLarge(std::vector<std::uint8_t> &buffer, std::size_t size) {
    // Taken before reserve, because only a reserve that reallocates hands back untouched memory.
    const bool fresh = buffer.capacity() < size;
    buffer.reserve(size);
#ifdef __linux__
    // Only memory nothing has touched yet: the advice changes how it is
    // first mapped, never what it holds.
    constexpr std::uintptr_t kPage = 4096;
    // Buffers that kept their capacity, or that are under 4 MB, get no advice.
    if (!fresh || size < (std::size_t(4) << 20)) return;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    // The advised range runs from the first page boundary after the bytes already held to the last
    // boundary inside the capacity, so it never covers filled bytes or memory past the allocation.
    const std::uintptr_t first = (begin + buffer.size() + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + buffer.capacity()) & ~(kPage - 1);
    if (last > first) madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)fresh;
#endif
}

bool readFile(const fs::path &p, std::vector<std::uint8_t> &out) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at the end, so tellg gives the file's size.
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.clear();
    reserveLarge(out, static_cast<size_t>(size));
    // Growing within the reserved capacity does not reallocate, so the advised memory is the
    // memory read into.
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(out.data()), size);
    // A short read, such as from a file that shrank meanwhile, gives false.
    return in.gcount() == size;
}

namespace {

// Shared by writeFile and FileWriter, so one limit covers all writing.
long long gDiskSpace = -1;   // bytes writeFile may still write; negative: no limit
bool gLastWriteFull = false; // the last failed writeFile met a full disk

bool writeBytes(const fs::path &p, const char *data, size_t length) {
    // Reset on each call, so writeFailure only describes the latest failure.
    gLastWriteFull = false;
    const long long size = static_cast<long long>(length);
    // An over-budget write fails before the file is opened and uses up the budget, so later
    // non-empty writes fail too: with 100 bytes left, a 150-byte write fails and leaves 0.
    if (gDiskSpace >= 0 && size > gDiskSpace) {
        gDiskSpace = 0;
        gLastWriteFull = true;
        return false;
    }
    // Cleared so that an ENOSPC set by this write is not confused with an old value.
    errno = 0;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, static_cast<std::streamsize>(length));
    // Closing flushes the stream, so a full disk may show only here, and fail() is checked after
    // close.
    out.close();
    if (out.fail()) {
        gLastWriteFull = errno == ENOSPC;
        return false;
    }
    // The budget shrinks only after a write that succeeded.
    if (gDiskSpace >= 0) gDiskSpace -= size;
    return true;
}

} // namespace

bool writeFile(const fs::path &p, const std::string &data) {
    return writeBytes(p, data.data(), data.size());
}

bool writeFile(const fs::path &p, const std::vector<std::uint8_t> &data) {
    return writeBytes(p, reinterpret_cast<const char *>(data.data()), data.size());
}

bool FileWriter::open(const fs::path &p) {
    gLastWriteFull = false;
    failed_ = false;
    size_ = 0;
    gathered_.clear();
    // Small pieces are gathered only while they fit this 1 MB capacity, so it sets the size of the
    // blocks handed to the system.
    gathered_.reserve(std::size_t(1) << 20);
    // With the stream's own buffer off, each put goes straight to the system.
    out_.rdbuf()->pubsetbuf(nullptr, 0); // our own gathering is the only buffer
    out_.open(p, std::ios::binary | std::ios::trunc);
    failed_ = !out_;
    return !failed_;
}

bool FileWriter::put(const char *data, std::size_t size) {
    // After any failure, every later put refuses at once until the next open.
    if (failed_) return false;
    const long long n = static_cast<long long>(size);
    if (gDiskSpace >= 0 && n > gDiskSpace) {
        gDiskSpace = 0;
        gLastWriteFull = true;
        failed_ = true;
        return false;
    }
    errno = 0;
    out_.write(data, static_cast<std::streamsize>(size));
    if (!out_) {
        gLastWriteFull = errno == ENOSPC;
        failed_ = true;
        return false;
    }
    if (gDiskSpace >= 0) gDiskSpace -= n;
    return true;
}

bool FileWriter::write(const void *data, std::size_t size) {
    const char *p = static_cast<const char *>(data);
    // size_ counts every byte accepted, including gathered ones, and grows even when the write
    // then fails.
    size_ += size;
    // Pieces under 16 KB are copied only while they fit the capacity, so gathered_ is never
    // reallocated.
    if (size < (std::size_t(16) << 10) && gathered_.size() + size <= gathered_.capacity()) {
        gathered_.insert(gathered_.end(), p, p + size);
        // After an earlier failure this reports false even though the bytes were gathered.
        return !failed_;
    }
    // The gathered bytes go out first, so the file keeps its order.
    if (!flush()) return false;
    // Large pieces (an entry's data) go straight to the system, not copied
    // once more here.
    if (size >= (std::size_t(16) << 10)) return put(p, size);
    // A small piece that did not fit starts the next block.
    gathered_.insert(gathered_.end(), p, p + size);
    return !failed_;
}

bool FileWriter::writeZeros(std::size_t count) {
    // Each chunk of 4096 bytes is below 16 KB, so the zeros are gathered like any other small
    // piece.
    static const char zeros[4096] = {};
    while (count > 0) {
        const std::size_t n = std::min(count, sizeof zeros);
        if (!write(zeros, n)) return false;
        count -= n;
    }
    return true;
}

bool FileWriter::flush() {
    // With nothing gathered, this only reports whether an earlier write failed.
    if (gathered_.empty()) return !failed_;
    const bool ok = put(gathered_.data(), gathered_.size());
    // Cleared even on failure, so the same bytes are never written twice.
    gathered_.clear();
    if (ok) out_.flush();
    return ok && !failed_;
}

bool FileWriter::close() {
    if (!out_.is_open()) return !failed_;
    // Its result is not needed: any failure is already recorded in failed_.
    flush();
    errno = 0;
    out_.close();
    // A close failure is recorded only when nothing failed before, so gLastWriteFull keeps
    // describing the first failure.
    if (out_.fail() && !failed_) {
        gLastWriteFull = errno == ENOSPC;
        failed_ = true;
    }
    return !failed_;
}

// Any negative value is stored as -1, which means no limit.
void limitDiskSpace(long long bytes) { gDiskSpace = bytes < 0 ? -1 : bytes; }

bool isDiskFull(const std::error_code &ec) {
#ifdef _WIN32
    // ERROR_HANDLE_DISK_FULL and ERROR_DISK_FULL.
    if (ec.category() == std::system_category() && (ec.value() == 39 || ec.value() == 112))
        return true;
#endif
    return ec == std::errc::no_space_on_device;
}

std::string diskFullText(const std::string &what) {
    return "The disk is full. Free some space on it (the app is built in the temporary folder " +
           displayPath(temporaryFolder()) + "), then build again. Not written: " + what;
}

std::string writeFailure(const fs::path &p) {
    // Depends on gLastWriteFull from the latest write, so it must directly follow the failed
    // write.
    if (gLastWriteFull) return diskFullText(displayPath(p));
    return "A file cannot be written. Check that the disk is not full or write-protected, then "
           "build again. Not written: " +
           displayPath(p);
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    // 32 characters hold the 14 digits and the terminator.
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

fs::path temporaryFolder() {
#ifdef _WIN32
    // The wide variables are read first on Windows, so folder names outside the ANSI code page
    // survive.
    for (const wchar_t *name : {L"TEMP", L"TMP"}) {
        const wchar_t *v = _wgetenv(name);
        if (v && *v) return fs::path(v);
    }
#endif
    for (const char *name : {"TEMP", "TMP", "TMPDIR"}) {
        const char *v = std::getenv(name);
        // scriptPath also turns a Windows-style TEMP into a Wine drive path.
        if (v && *v) return scriptPath(v); // a Windows TEMP handed on by Wine too
    }
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    // /tmp is used when the system reports no temporary folder.
    return ec ? fs::path("/tmp") : p;
}

bool createWorkFolder(const std::string &stamp, fs::path &out) {
    fs::path temp = temporaryFolder();
    // Tries up to 99 names: stamp.apkweld, then stamp.apkweld-2, stamp.apkweld-3 and so on.
    for (int n = 1; n < 100; ++n) {
        // The name keeps a dot after the stamp so that the wizard's search
        // pattern (first 12 characters, "??.*") finds it.
        std::string name = stamp + (n == 1 ? ".apkweld" : ".apkweld-" + std::to_string(n));
        std::error_code ec;
        // create_directory returns false without an error when the folder already exists, and the
        // next number is then tried.
        if (fs::create_directory(temp / name, ec) && !ec) {
            out = temp / name;
            return true;
        }
        // When nothing is at this name, the creation failed for some other reason, such as
        // permissions, which the later numbers would meet too.
        if (!fs::exists(temp / name)) return false; // not a name clash: give up
    }
    return false;
}

} // namespace apkweld
