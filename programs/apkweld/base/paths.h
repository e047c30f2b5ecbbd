// File names as the script writes them, and the file helpers of the build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace apkweld {

namespace fs = std::filesystem;

// A path from the script (UTF-8, "\" or "/" separators) as a file-system path.
fs::path scriptPath(const std::string &text);
bool isAbsoluteScriptPath(const std::string &text);
// A source on the computer: absolute as given, otherwise below the local folder.
fs::path resolveSource(const std::string &localFolder, const std::string &text);
// A path inside the package; false when it is absolute or climbs out with "..".
bool packagePath(const fs::path &root, const std::string &text, fs::path &out);
// UTF-8 text of a path, for messages.
std::string displayPath(const fs::path &p);

bool readFile(const fs::path &p, std::string &out);
bool readFile(const fs::path &p, std::vector<std::uint8_t> &out);
// Reserves room for a large buffer (a whole APK). On Linux the room is asked
// for in large pages: first touching 20 MB in 4 KB pages costs more than all
// the signing done in it, on a virtual machine most of all.
void reserveLarge(std::vector<std::uint8_t> &buffer, std::size_t size);
bool writeFile(const fs::path &p, const std::string &data);
bool writeFile(const fs::path &p, const std::vector<std::uint8_t> &data);
// A file written in order, large pieces straight through and small ones
// gathered into large blocks, under the same disk limit as writeFile (a
// failed write makes writeFailure name a full disk when it was one).
class FileWriter {
  public:
    bool open(const fs::path &p);
    bool write(const void *data, std::size_t size);
    bool writeZeros(std::size_t count);
    // Hands what is gathered to the system, so that a mapping of the file
    // sees everything written so far.
    bool flush();
    // Flushes and closes; false when any write failed.
    bool close();
    std::uint64_t size() const { return size_; }

  private:
    bool put(const char *data, std::size_t size);
    std::ofstream out_;
    std::vector<char> gathered_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

// The error text for a writeFile of p that failed just before: a full disk
// says so (the usual cause of a write that fails inside our own working
// folder), and each says what to do.
std::string writeFailure(const fs::path &p);
// True when the error is a full disk.
bool isDiskFull(const std::error_code &ec);
// The error text of a full disk; what names what could not be written.
std::string diskFullText(const std::string &what);
// Lets writeFile put only this many more bytes on the disk; the write that
// would pass the limit fails as on a full disk. Negative (the default): no
// limit. A full disk cannot be had on demand, so the tests make one here.
void limitDiskSpace(long long bytes);

// The 14-character local time stamp yyyymmddhhmmss.
std::string timeStamp();
// The temporary folder: TEMP, then TMP, then TMPDIR, then the system's.
fs::path temporaryFolder();
// Creates TEMP/<stamp>.apkweld (or a numbered variant when that is taken).
bool createWorkFolder(const std::string &stamp, fs::path &out);

} // namespace apkweld
