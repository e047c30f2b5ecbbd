#include "zip/zip.h"

#include "base/paths.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <unordered_set>

namespace apkweld {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::size_t kLocalHeaderSize = 30, kCentralHeaderSize = 46, kEndRecordSize = 22;
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::uint16_t kAlignmentExtra = 0xd935;
constexpr std::size_t kAlignmentExtraSize = 6; // id, size, alignment
// 2008-01-01 00:00:00 in MS-DOS form: the time every entry gets.
constexpr std::uint16_t kDosTime = 0, kDosDate = ((2008 - 1980) << 9) | (1 << 5) | 1;
// Deflate never shrinks data by more than about 1:1032; a directory that
// claims more is damaged, and is refused before anything is allocated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

ZipResult failure(std::string message, std::size_t offset) {
    return {false, std::move(message), offset};
}

bool validUtf8(const std::string &s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t more;
        std::uint32_t cp, least;
        if (c < 0x80) more = 0, cp = c, least = 0;
        else if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07, least = 0x10000;
        else return false;
        if (s.size() - i <= more) return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode.
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += more + 1;
    }
    return true;
}

// Why an entry name cannot be taken, or empty when it can.
std::string badName(const std::string &name) {
    if (name.empty()) return "An entry has no name";
    for (char c : name)
        if (c == '\0' || c == '\r' || c == '\n')
            return "The entry name " + name + " holds a control character";
    if (!validUtf8(name)) return "An entry name is not UTF-8 text";
    if (name[0] == '/' || name[0] == '\\' ||
        (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))))
        return "The entry name " + name + " is an absolute path";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return "The entry name " + name + " climbs out of the archive with ..";
        start = end + 1;
    }
    return {};
}

bool endsWithNoCase(const std::string &s, const char *suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

//--- reading -----------------------------------------------------------------

ZipResult ZipArchive::open(Bytes data, ZipArchive &out) {
    ZipArchive a;
    a.own_ = std::move(data);
    a.owned_ = true;
    const ZipResult r = a.parse(a.own_.data(), a.own_.size());
    out = r ? std::move(a) : ZipArchive();
    return r;
}

ZipResult ZipArchive::view(const std::uint8_t *data, std::size_t size, ZipArchive &out) {
    ZipArchive a;
    const ZipResult r = a.parse(data, size);
    out = r ? std::move(a) : ZipArchive();
    return r;
}

ZipResult ZipArchive::parse(const std::uint8_t *d, std::size_t size) {
    data_ = d;
    size_ = size;
    if (size < kEndRecordSize)
        return failure("Not a ZIP archive: the file is too short (" + std::to_string(size) +
                           " bytes)",
                       0);

    // The end record is the last one whose comment reaches exactly to the end.
    std::size_t end = size;
    const std::size_t lowest = size - kEndRecordSize > 0xFFFF ? size - kEndRecordSize - 0xFFFF : 0;
    for (std::size_t pos = size - kEndRecordSize + 1; pos-- > lowest;) {
        if (get32(d + pos) == kEndRecord && pos + kEndRecordSize + get16(d + pos + 20) == size) {
            end = pos;
            break;
        }
    }
    if (end == size)
        return failure("Not a ZIP archive, or cut short: no end of central directory record",
                       size);
    if (end >= 20 && get32(d + end - 20) == kZip64Locator)
        return failure("The archive is in ZIP64 form, which apkweld does not read", end - 20);
    if (get16(d + end + 4) != 0 || get16(d + end + 6) != 0)
        return failure("The archive is split over several disks, which apkweld does not read",
                       end + 4);
    const std::uint16_t countHere = get16(d + end + 8), count = get16(d + end + 10);
    const std::uint32_t cdSize = get32(d + end + 12), cdOffset = get32(d + end + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF)
        return failure("The archive is in ZIP64 form, which apkweld does not read", end + 8);
    if (countHere != count)
        return failure("Damaged archive: the end record counts its entries twice differently",
                       end + 8);
    if (cdOffset > end || cdSize != end - cdOffset)
        return failure("Damaged archive: the central directory does not end where the end "
                       "record begins",
                       end + 12);

    struct Extent {
        std::size_t begin, end, entry;
    };
    std::vector<Extent> extents;
    std::vector<ZipEntry> entries;
    std::unordered_set<std::string> names;
    entries.reserve(count);
    extents.reserve(count);
    std::size_t p = cdOffset;
    for (std::size_t i = 0; i < count; ++i) {
        if (end - p < kCentralHeaderSize || get32(d + p) != kCentralHeader)
            return failure("Damaged archive: central directory record " + std::to_string(i + 1) +
                               " is missing",
                           p);
        const std::uint8_t *h = d + p;
        const std::uint16_t flags = get16(h + 8), method = get16(h + 10);
        const std::uint32_t crc = get32(h + 16), csize = get32(h + 20), usize = get32(h + 24);
        const std::size_t nameLen = get16(h + 28), extraLen = get16(h + 30),
                          commentLen = get16(h + 32);
        const std::uint16_t disk = get16(h + 34);
        const std::uint32_t lho = get32(h + 42);
        const std::size_t recordSize = kCentralHeaderSize + nameLen + extraLen + commentLen;
        if (end - p < recordSize)
            return failure("Damaged archive: central directory record " + std::to_string(i + 1) +
                               " runs past the directory",
                           p);
        ZipEntry e;
        e.name.assign(reinterpret_cast<const char *>(h + kCentralHeaderSize), nameLen);
        const std::string bad = badName(e.name);
        if (!bad.empty()) return failure(bad, p + kCentralHeaderSize);
        for (std::size_t x = 0; x + 4 <= extraLen;) {
            const std::uint8_t *f = h + kCentralHeaderSize + nameLen + x;
            if (get16(f) == 0x0001)
                return failure("The archive is in ZIP64 form, which apkweld does not read",
                               p + kCentralHeaderSize + nameLen + x);
            x += 4 + get16(f + 2);
        }
        if (csize == 0xFFFFFFFF || usize == 0xFFFFFFFF || lho == 0xFFFFFFFF)
            return failure("The archive is in ZIP64 form, which apkweld does not read", p + 20);
        if (disk != 0)
            return failure("The archive is split over several disks, which apkweld does not read",
                           p + 34);
        if (flags & 0x0041)
            return failure("The entry " + e.name + " is encrypted; apkweld does not read "
                                                   "encrypted archives",
                           p + 8);
        if (method != 0 && method != 8)
            return failure("The entry " + e.name + " uses compression method " +
                               std::to_string(method) +
                               "; apkweld reads only stored and deflated entries",
                           p + 10);
        if (method == 0 && csize != usize)
            return failure("Damaged archive: the stored entry " + e.name +
                               " has two different sizes",
                           p + 20);
        if (method == 8 && usize > static_cast<std::uint64_t>(csize) * kMaxDeflateRatio + 1024)
            return failure("Damaged archive: the entry " + e.name +
                               " claims more content than its compressed data can hold",
                           p + 24);
        if (!names.insert(e.name).second)
            return failure("Damaged archive: the entry " + e.name + " appears twice", p);

        // The local header must be where the directory says and agree with it.
        if (lho >= cdOffset || cdOffset - lho < kLocalHeaderSize || get32(d + lho) != kLocalHeader)
            return failure("Damaged archive: the local header of " + e.name +
                               " is not where the central directory says",
                           p + 42);
        const std::uint8_t *l = d + lho;
        const std::size_t localNameLen = get16(l + 26), localExtraLen = get16(l + 28);
        if (get16(l + 6) & 0x0041)
            return failure("The entry " + e.name + " is encrypted; apkweld does not read "
                                                   "encrypted archives",
                           lho + 6);
        if (get16(l + 8) != method)
            return failure("Damaged archive: the local header of " + e.name +
                               " names another compression method",
                           lho + 8);
        const std::size_t dataOffset = lho + kLocalHeaderSize + localNameLen + localExtraLen;
        if (dataOffset > cdOffset || cdOffset - dataOffset < csize)
            return failure("Damaged archive: the data of " + e.name +
                               " runs into the central directory",
                           lho);
        if (localNameLen != nameLen ||
            !std::equal(l + kLocalHeaderSize, l + kLocalHeaderSize + nameLen,
                        h + kCentralHeaderSize))
            return failure("Damaged archive: the local header of " + e.name +
                               " names another entry",
                           lho + kLocalHeaderSize);
        std::size_t extentEnd = dataOffset + csize;
        if (get16(l + 6) & 0x0008) { // a data descriptor follows the data
            const std::size_t room = cdOffset - extentEnd;
            const std::size_t descriptor =
                room >= 4 && get32(d + extentEnd) == kDataDescriptor ? 16 : 12;
            if (room < descriptor)
                return failure("Damaged archive: the data descriptor of " + e.name +
                                   " runs into the central directory",
                               extentEnd);
            extentEnd += descriptor;
        }
        e.method = method;
        e.crc = crc;
        e.compressedSize = csize;
        e.size = usize;
        e.localHeaderOffset = lho;
        e.dataOffset = dataOffset;
        extents.push_back({lho, extentEnd, entries.size()});
        entries.push_back(std::move(e));
        p += recordSize;
    }
    if (p != end)
        return failure("Damaged archive: the central directory holds more than its records", p);

    std::sort(extents.begin(), extents.end(),
              [](const Extent &a, const Extent &b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < extents.size(); ++i)
        if (extents[i].begin < extents[i - 1].end)
            return failure("Damaged archive: the entries " + entries[extents[i - 1].entry].name +
                               " and " + entries[extents[i].entry].name + " overlap",
                           extents[i].begin);

    entriesEnd_ = extents.empty() ? 0 : extents.back().end;
    centralDirectory_ = cdOffset;
    endRecord_ = end;
    entries_ = std::move(entries);
    return {true, {}, 0};
}

const ZipEntry *ZipArchive::find(const std::string &name) const {
    for (const auto &e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

bool ZipArchive::read(const ZipEntry &e, Bytes &content, std::string &error) const {
    const std::uint8_t *raw = rawData(e);
    if (e.method == 0) {
        content.assign(raw, raw + e.compressedSize);
    } else if (!inflateRaw(raw, static_cast<std::size_t>(e.compressedSize),
                           static_cast<std::size_t>(e.size), content)) {
        error = "The entry " + e.name + " cannot be inflated: its data is damaged";
        return false;
    }
    if (crc32Of(content.data(), content.size()) != e.crc) {
        error = "The entry " + e.name + " is damaged: its content fails its CRC check";
        return false;
    }
    return true;
}

//--- writing -----------------------------------------------------------------

void ZipWriter::put(const std::string &name, std::uint16_t method, std::uint32_t crc,
                    std::uint64_t size, const std::uint8_t *data, std::uint64_t compressedSize) {
    const std::uint64_t offset = offset_;
    if (name.size() > 0xFFFF || size > 0xFFFFFFFF || compressedSize > 0xFFFFFFFF ||
        offset > 0xFFFFFFFF) {
        if (error_.empty())
            error_ = "The APK would need ZIP64 (over 4 GB or a name over 64 KB): " + name;
        return;
    }
    std::size_t padding = 0;
    const bool aligned = method == 0;
    if (aligned) {
        const std::size_t alignment = storedAlignment(name);
        const std::uint64_t bare = offset + kLocalHeaderSize + name.size() + kAlignmentExtraSize;
        padding = static_cast<std::size_t>((alignment - bare % alignment) % alignment);
    }
    const std::size_t extraLen = aligned ? kAlignmentExtraSize + padding : 0;
    Bytes h;
    h.reserve(kLocalHeaderSize + name.size() + extraLen);
    put32(h, kLocalHeader);
    put16(h, method == 8 ? 20 : 10);
    put16(h, kUtf8Flag);
    put16(h, method);
    put16(h, kDosTime);
    put16(h, kDosDate);
    put32(h, crc);
    put32(h, compressedSize);
    put32(h, size);
    put16(h, static_cast<std::uint32_t>(name.size()));
    put16(h, static_cast<std::uint32_t>(extraLen));
    h.insert(h.end(), name.begin(), name.end());
    if (aligned) {
        put16(h, kAlignmentExtra);
        put16(h, static_cast<std::uint32_t>(2 + padding));
        put16(h, static_cast<std::uint32_t>(storedAlignment(name)));
        h.insert(h.end(), padding, 0);
    }
    emit(h.data(), h.size());
    emit(data, static_cast<std::size_t>(compressedSize));
    records_.push_back({name, method, crc, compressedSize, size, offset});
}

void ZipWriter::emit(const std::uint8_t *data, std::size_t size) {
    offset_ += size;
    if (!sink_) {
        out_.insert(out_.end(), data, data + size);
    } else if (!sink_->append(data, size) && error_.empty()) {
        error_ = "The APK cannot be written";
    }
}

void ZipWriter::add(const ZipItem &item) {
    if (item.raw) {
        put(item.name, item.entry.method, item.entry.crc, item.entry.size, item.raw,
            item.entry.compressedSize);
    } else {
        add(item.name, item.content, item.compress);
    }
}

void ZipWriter::reserve(std::size_t bytes) { reserveLarge(out_, bytes); }

void ZipWriter::addRaw(const ZipArchive &from, const ZipEntry &e) {
    put(e.name, e.method, e.crc, e.size, from.rawData(e), e.compressedSize);
}

void ZipWriter::add(const std::string &name, const Bytes &content, bool compress) {
    const std::uint32_t crc = crc32Of(content.data(), content.size());
    if (!compress) {
        put(name, 0, crc, content.size(), content.data(), content.size());
        return;
    }
    const Bytes packed = deflateRaw(content.data(), content.size());
    put(name, 8, crc, content.size(), packed.data(), packed.size());
}

Bytes ZipWriter::directory() {
    if (error_.empty() && records_.size() > 0xFFFF)
        error_ = "The APK would need ZIP64: it has more than 65535 entries";
    if (!error_.empty()) return {};
    Bytes cd;
    for (const auto &r : records_) {
        put32(cd, kCentralHeader);
        put16(cd, 20); // made by: MS-DOS, ZIP 2.0
        put16(cd, r.method == 8 ? 20 : 10);
        put16(cd, kUtf8Flag);
        put16(cd, r.method);
        put16(cd, kDosTime);
        put16(cd, kDosDate);
        put32(cd, r.crc);
        put32(cd, r.compressedSize);
        put32(cd, r.size);
        put16(cd, static_cast<std::uint32_t>(r.name.size()));
        put16(cd, 0); // extra
        put16(cd, 0); // comment
        put16(cd, 0); // disk
        put16(cd, 0); // internal attributes
        put32(cd, 0); // external attributes
        put32(cd, r.localHeaderOffset);
        cd.insert(cd.end(), r.name.begin(), r.name.end());
    }
    return cd;
}

Bytes ZipWriter::endRecord(std::uint64_t directorySize, std::uint64_t directoryOffset) const {
    Bytes end;
    put32(end, kEndRecord);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint32_t>(records_.size()));
    put16(end, static_cast<std::uint32_t>(records_.size()));
    put32(end, directorySize);
    put32(end, directoryOffset);
    put16(end, 0);
    return end;
}

Bytes ZipWriter::finish() {
    const std::uint64_t cdOffset = offset_;
    const Bytes cd = directory();
    if (!error_.empty()) return {};
    if (cdOffset + cd.size() > 0xFFFFFFFF) {
        error_ = "The APK would need ZIP64: it is larger than 4 GB";
        return {};
    }
    out_.insert(out_.end(), cd.begin(), cd.end());
    const Bytes end = endRecord(cd.size(), cdOffset);
    out_.insert(out_.end(), end.begin(), end.end());
    records_.clear();
    offset_ = 0;
    return std::move(out_);
}

//--- APK layout --------------------------------------------------------------

std::size_t storedAlignment(const std::string &name) {
    return endsWithNoCase(name, ".so") ? 16384 : 4;
}

bool storedUncompressed(const std::string &name) {
    if (name == "resources.arsc") return true;
    // aapt's list of extensions it never compresses.
    static const char *const kExtensions[] = {
        ".jpg", ".jpeg", ".png", ".gif", ".wav", ".mp2", ".mp3", ".ogg", ".aac", ".mpg",
        ".mpeg", ".mid", ".midi", ".smf", ".jet", ".rtttl", ".imy", ".xmf", ".mp4", ".m4a",
        ".m4v", ".3gp", ".3gpp", ".3g2", ".3gpp2", ".amr", ".awb", ".wma", ".wmv", ".webm",
        ".mkv"};
    for (const char *ext : kExtensions)
        if (endsWithNoCase(name, ext)) return true;
    return false;
}

bool apkItem(const ZipArchive &from, const ZipEntry &e, ZipItem &item, std::string &error) {
    item = ZipItem();
    item.name = e.name;
    if (e.method == 0 || !storedUncompressed(e.name)) {
        item.raw = from.rawData(e);
        item.entry = e;
        return true;
    }
    return from.read(e, item.content, error);
}

bool copyEntry(ZipWriter &to, const ZipArchive &from, const ZipEntry &e, std::string &error) {
    if (e.method == 0 || !storedUncompressed(e.name)) {
        to.addRaw(from, e);
        return true;
    }
    Bytes content;
    if (!from.read(e, content, error)) return false;
    to.add(e.name, content, false);
    return true;
}

ZipResult alignApk(const Bytes &apk, Bytes &aligned) {
    ZipArchive in;
    ZipResult r = ZipArchive::view(apk, in);
    if (!r) return r;
    ZipWriter w;
    w.reserve(apk.size() + apk.size() / 8);
    std::string error;
    for (const auto &e : in.entries())
        if (!copyEntry(w, in, e, error)) return failure(error, e.localHeaderOffset);
    aligned = w.finish();
    if (aligned.empty()) return failure(w.error(), 0);
    return {true, {}, 0};
}

//--- zlib ----------------------------------------------------------------------

Bytes deflateRaw(const std::uint8_t *data, std::size_t size) {
    z_stream z{};
    Bytes out;
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return out;
    out.resize(deflateBound(&z, static_cast<uLong>(size)));
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH); // deflateBound leaves room for the whole stream
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool inflateRaw(const std::uint8_t *data, std::size_t size, std::size_t expectedSize, Bytes &out) {
    if (size > std::numeric_limits<uInt>::max() || expectedSize > std::numeric_limits<uInt>::max())
        return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    out.assign(expectedSize, 0);
    std::uint8_t spare = 0; // zlib wants somewhere to write even when nothing is expected
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = expectedSize ? out.data() : &spare;
    z.avail_out = static_cast<uInt>(expectedSize);
    int rc;
    do rc = inflate(&z, Z_FINISH);
    while (rc == Z_OK);
    const bool ok = rc == Z_STREAM_END && z.total_out == expectedSize && z.avail_in == 0;
    inflateEnd(&z);
    if (!ok) out.clear();
    return ok;
}

bool inflateRawPieces(const std::uint8_t *data, std::size_t size, std::size_t expectedSize,
                      const std::function<void(const std::uint8_t *, std::size_t)> &take,
                      std::uint32_t &crc) {
    if (size > std::numeric_limits<uInt>::max()) return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    std::vector<std::uint8_t> piece(std::size_t(64) << 10);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = static_cast<uInt>(size);
    uLong sum = crc32(0L, Z_NULL, 0);
    std::size_t total = 0;
    int rc;
    do {
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t n = piece.size() - z.avail_out;
        total += n;
        if (total > expectedSize) break;
        if (n > 0) {
            sum = crc32(sum, piece.data(), static_cast<uInt>(n));
            take(piece.data(), n);
        }
    } while (rc == Z_OK);
    const bool ok = rc == Z_STREAM_END && total == expectedSize && z.avail_in == 0;
    inflateEnd(&z);
    crc = static_cast<std::uint32_t>(sum);
    return ok;
}

std::uint32_t crc32Of(const std::uint8_t *data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace apkweld
