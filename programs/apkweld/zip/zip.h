// ZIP archives as an APK holds them: a reader that refuses what it does not
// understand, and a writer that lays entries out the way Android wants them.
//
// The reader takes the whole archive in memory and checks it before anything
// is read from it: one central directory, every local header where the
// directory says and agreeing with it, no two entries sharing bytes or a
// name, names that stay inside the archive. ZIP64, encryption, archives split
// over disks and compression methods other than stored and deflate are
// refused by name.
//
// The writer copies untouched entries as their raw compressed bytes and only
// deflates what it is given new. Every stored entry gets the alignment extra
// field (0xd935) that puts its data at a multiple of 4, shared libraries at
// 16384 (the page size of current devices; a multiple of zipalign's 4096);
// local headers carry the sizes, names the UTF-8 flag, and every entry the
// same fixed time, so that the same input gives the same bytes.
#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace apkweld {

struct ZipEntry {
    std::string name;
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t dataOffset = 0; // of the raw data
};

// Errors are values: what failed, and at which offset of the archive.
struct ZipResult {
    bool ok = false;
    std::string message;
    std::size_t offset = 0;
    explicit operator bool() const { return ok; }
};

// A read-only view of an archive held in memory.
class ZipArchive {
  public:
    static ZipResult open(Bytes data, ZipArchive &out);
    // The same over bytes the caller keeps (unchanged) while `out` is used:
    // a large APK is not copied to be read.
    static ZipResult view(const Bytes &data, ZipArchive &out) {
        return view(data.data(), data.size(), out);
    }
    static ZipResult view(const std::uint8_t *data, std::size_t size, ZipArchive &out);

    // In the order of the central directory.
    const std::vector<ZipEntry> &entries() const { return entries_; }
    const ZipEntry *find(const std::string &name) const;
    // The content, inflated when needed, its size and CRC checked.
    bool read(const ZipEntry &e, Bytes &content, std::string &error) const;
    // The compressed bytes (compressedSize of them).
    const std::uint8_t *rawData(const ZipEntry &e) const { return data() + e.dataOffset; }
    // The whole archive.
    const std::uint8_t *data() const { return owned_ ? own_.data() : data_; }
    std::size_t size() const { return size_; }

    // Where the central directory and its end record begin; the end of the
    // last entry's data (an APK's signing block sits between the two).
    std::size_t centralDirectoryOffset() const { return centralDirectory_; }
    std::size_t endRecordOffset() const { return endRecord_; }
    std::size_t entriesEnd() const { return entriesEnd_; }

  private:
    ZipResult parse(const std::uint8_t *d, std::size_t size);

    Bytes own_;
    bool owned_ = false; // the bytes are own_ (which moves and copies with it)
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::vector<ZipEntry> entries_;
    std::size_t centralDirectory_ = 0, endRecord_ = 0, entriesEnd_ = 0;
};

// Where a ZipWriter lays an archive out when not in its own buffer (a file
// written as it goes): the bytes in order.
class ZipSink {
  public:
    virtual ~ZipSink() = default;
    virtual bool append(const std::uint8_t *data, std::size_t size) = 0;
};

// An entry to put into an archive: copied raw from another one (its
// compressed bytes and what that one's directory says of them), or new
// content, deflated when `compress` is set.
struct ZipItem {
    std::string name;
    const std::uint8_t *raw = nullptr;
    ZipEntry entry; // of raw: method, CRC, sizes
    Bytes content;
    bool compress = false;
};
// The item that copies an entry into an APK: raw, unless it must be stored
// and is not, then inflated (its CRC checked) to be stored.
bool apkItem(const ZipArchive &from, const ZipEntry &e, ZipItem &item, std::string &error);

// Entries in the order added; aligned as zipalign -p 4 does.
class ZipWriter {
  public:
    // Into its own buffer (finish() returns it), or into a sink, which
    // takes everything up to the central directory (directory() then
    // gives that, endRecord() the end record).
    ZipWriter() = default;
    explicit ZipWriter(ZipSink &sink) : sink_(&sink) {}
    void add(const ZipItem &item);
    // Copied as-is: the raw bytes, with the CRC and sizes of the directory.
    void addRaw(const ZipArchive &from, const ZipEntry &e);
    // Deflated when compress is set, stored otherwise.
    void add(const std::string &name, const Bytes &content, bool compress);
    // Room for an archive of about this size, so that a large one is not
    // copied again and again as it grows.
    void reserve(std::size_t bytes);
    // The whole archive; empty when it cannot be written without ZIP64
    // (error() says why).
    Bytes finish();
    const std::string &error() const { return error_; }
    // Bytes laid out so far.
    std::uint64_t offset() const { return offset_; }
    // The central directory of the entries added; empty with error() set
    // when the archive would need ZIP64.
    Bytes directory();
    // The end record for that directory at that offset.
    Bytes endRecord(std::uint64_t directorySize, std::uint64_t directoryOffset) const;

  private:
    struct Record {
        std::string name;
        std::uint16_t method;
        std::uint32_t crc;
        std::uint64_t compressedSize, size, localHeaderOffset;
    };
    void put(const std::string &name, std::uint16_t method, std::uint32_t crc,
             std::uint64_t size, const std::uint8_t *data, std::uint64_t compressedSize);

    void emit(const std::uint8_t *data, std::size_t size);

    ZipSink *sink_ = nullptr;
    Bytes out_;
    std::uint64_t offset_ = 0;
    std::vector<Record> records_;
    std::string error_;
};

// The data alignment of a stored entry: 16384 for a shared library, 4 else.
std::size_t storedAlignment(const std::string &name);
// resources.arsc and the extensions aapt never compresses (pictures, sound,
// video): what an APK must hold stored.
bool storedUncompressed(const std::string &name);
// Copies an entry into an APK: raw, unless it must be stored and is not,
// then inflated and stored.
bool copyEntry(ZipWriter &to, const ZipArchive &from, const ZipEntry &e, std::string &error);
// The whole archive laid out again so (what zipalign -p 4 does, and more).
ZipResult alignApk(const Bytes &apk, Bytes &aligned);

// Raw deflate (no zlib header), as ZIP holds it; and back. inflateRaw fails
// unless the stream ends exactly after `expectedSize` bytes.
Bytes deflateRaw(const std::uint8_t *data, std::size_t size);
bool inflateRaw(const std::uint8_t *data, std::size_t size, std::size_t expectedSize, Bytes &out);
std::uint32_t crc32Of(const std::uint8_t *data, std::size_t size);

// As inflateRaw, but the content goes piece by piece (at most 64 KB at a
// time) to take, and its CRC-32 to crc: nothing as large as the content is
// held, so a digest of a large entry touches no fresh memory.
bool inflateRawPieces(const std::uint8_t *data, std::size_t size, std::size_t expectedSize,
                      const std::function<void(const std::uint8_t *, std::size_t)> &take,
                      std::uint32_t &crc);

} // namespace apkweld
