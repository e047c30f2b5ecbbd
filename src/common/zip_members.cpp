#include "common/zip_members.h"

#include <zlib.h>

#include <cstdint>

namespace tansy {
namespace {

uint32_t le16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t le32(std::string_view b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

constexpr uint32_t kEndSignature = 0x06054b50, kCentralSignature = 0x02014b50,
                   kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30;

// The end record: the last signature within the largest comment's reach.
bool findEnd(std::string_view archive, size_t& end) {
    if (archive.size() < kEndSize) return false;
    size_t lowest = archive.size() > kEndSize + 0xffff ? archive.size() - kEndSize - 0xffff : 0;
    for (size_t at = archive.size() - kEndSize + 1; at-- > lowest;)
        if (le32(archive, at) == kEndSignature) {
            end = at;
            return true;
        }
    return false;
}

bool inflateMember(std::string_view raw, size_t size, std::string& content) {
    content.assign(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(content.data());
    z.avail_out = static_cast<uInt>(size);
    int rc = inflate(&z, Z_FINISH);
    bool whole = rc == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return whole;
}

} // namespace

bool readZipMember(std::string_view archive, std::string_view name, std::string& content,
                   std::string& problem) {
    content.clear();
    size_t end = 0;
    if (!findEnd(archive, end)) {
        problem = "it is not a complete ZIP archive (its end is missing)";
        return false;
    }
    const uint32_t count = le16(archive, end + 10);
    const uint32_t directorySize = le32(archive, end + 12), directoryAt = le32(archive, end + 16);
    if (directoryAt == 0xffffffff || count == 0xffff) {
        problem = "it is a ZIP64 archive, which is not read here";
        return false;
    }
    if (uint64_t(directoryAt) + directorySize > end) {
        problem = "its table of contents lies outside the archive (cut short?)";
        return false;
    }
    size_t at = directoryAt;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kCentralSize > end || le32(archive, at) != kCentralSignature) {
            problem = "its table of contents is damaged";
            return false;
        }
        const uint32_t flags = le16(archive, at + 8), method = le16(archive, at + 10);
        const uint32_t crc = le32(archive, at + 16), packed = le32(archive, at + 20),
                       size = le32(archive, at + 24);
        const size_t nameLength = le16(archive, at + 28);
        const size_t skip = nameLength + le16(archive, at + 30) + le16(archive, at + 32);
        const uint32_t localAt = le32(archive, at + 42);
        if (at + kCentralSize + nameLength > end) {
            problem = "its table of contents is damaged";
            return false;
        }
        if (archive.substr(at + kCentralSize, nameLength) != name) {
            at += kCentralSize + skip;
            continue;
        }
        const std::string member(name);
        if (flags & 1) {
            problem = member + " is encrypted";
            return false;
        }
        if (packed == 0xffffffff || size == 0xffffffff || localAt == 0xffffffff) {
            problem = member + " is stored as ZIP64, which is not read here";
            return false;
        }
        if (size > kZipMemberLimit) {
            problem = member + " is larger than any file wanted from this archive";
            return false;
        }
        if (uint64_t(localAt) + kLocalSize > archive.size() ||
            le32(archive, localAt) != kLocalSignature) {
            problem = member + " is missing from the archive's body (cut short?)";
            return false;
        }
        const uint64_t dataAt = uint64_t(localAt) + kLocalSize + le16(archive, localAt + 26) +
                                le16(archive, localAt + 28);
        if (dataAt + packed > directoryAt) {
            problem = member + " is cut short";
            return false;
        }
        std::string_view raw = archive.substr(static_cast<size_t>(dataAt), packed);
        bool read = false;
        if (method == 0) {
            read = packed == size;
            if (read) content.assign(raw);
        } else if (method == 8) {
            read = inflateMember(raw, size, content);
        } else {
            problem = member + " is compressed by a method that is not read here";
            return false;
        }
        if (!read || crc32(0L, reinterpret_cast<const Bytef*>(content.data()),
                           static_cast<uInt>(content.size())) != crc) {
            content.clear();
            problem = member + " is damaged (its content does not match its checksum)";
            return false;
        }
        return true;
    }
    problem = "it holds no " + std::string(name);
    return false;
}

} // namespace tansy
