/*
 * Reads and writes the small pieces that the compiled resource readers share: a chunk header
 * checked against its container, the 8-byte typed value, and UTF-8/UTF-16 conversion for string
 * pools. The checks here only guard bounds and fixed fields, and leave the meaning of a chunk type
 * or value type to the callers. The two text conversions never fail: whatever they cannot encode
 * becomes U+FFFD.
 */
#include "res/res_chunk.h"

namespace apkweld {
namespace res {

ResResult readChunkHeader(const std::uint8_t *data, std::size_t end, std::size_t at,
                          std::size_t base, ChunkHeader &out) {
    // The at > end test comes first so that end - at cannot wrap around. With end 100 and at 96
    // only 4 bytes remain, so the header is reported cut off at base + 96.
    if (at > end || end - at < 8) return resFailure("a chunk header is cut off", base + at);
    out.type = get16(data + at);
    out.headerSize = get16(data + at + 2);
    out.size = get32(data + at + 4);
    // headerSize counts the 8 bytes just read, so a smaller value is malformed, and the header may
    // not be larger than the chunk it opens. The next step checks size against what the container
    // has left.
    if (out.headerSize < 8 || out.headerSize > out.size)
        return resFailure("a chunk has a header size outside the chunk", base + at + 2);
    // Comparing against end - at rather than at + size keeps the test free of overflow for a size
    // near 4 GiB.
    if (out.size > end - at) return resFailure("a chunk runs past its container", base + at + 4);
    return {};
}

bool readValue(const std::uint8_t *p, ResValue &out) {
    out.size = get16(p);
    // A size of 0 is allowed for the all-zero value of a plain text node. The byte at p[2] must be
    // zero, so anything else there makes the value unreadable and the caller reports it.
    if ((out.size != 8 && out.size != 0) || p[2] != 0) return false;
    out.type = p[3];
    out.data = get32(p + 4);
    return true;
}

// The stored size is written back unchanged, so a value read with size 0 comes out with size 0 and
// an unedited file keeps its bytes.
void writeValue(Bytes &b, const ResValue &v) {
    put16(b, v.size);
    put8(b, 0);
    put8(b, v.type);
    put32(b, v.data);
}

std::u16string utf8ToUtf16(const std::string &s) {
    std::u16string out;
    out.reserve(s.size());
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned c = p[i];
        // cp starts as U+FFFD with a length of 1. A stray continuation byte, an invalid lead byte
        // or a sequence cut off at the end of s therefore costs exactly one byte and one
        // replacement character.
        std::uint32_t cp = 0xfffd;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xe0) == 0xc0 && i + 1 < n && (p[i + 1] & 0xc0) == 0x80) {
            cp = ((c & 0x1f) << 6) | (p[i + 1] & 0x3f);
            len = 2;
            // An overlong form is replaced but still consumes its whole sequence. For example, C0
            // 80 would decode to 0 and becomes one U+FFFD.
            if (cp < 0x80) cp = 0xfffd;
        } else if ((c & 0xf0) == 0xe0 && i + 2 < n && (p[i + 1] & 0xc0) == 0x80 &&
                   (p[i + 2] & 0xc0) == 0x80) {
            cp = ((c & 0x0f) << 12) | ((p[i + 1] & 0x3f) << 6) | (p[i + 2] & 0x3f);
            len = 3;
            // Three-byte sequences that encode a surrogate code point are replaced as well, so
            // surrogates only ever come from the pair split below.
            if (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000)) cp = 0xfffd;
        } else if ((c & 0xf8) == 0xf0 && i + 3 < n && (p[i + 1] & 0xc0) == 0x80 &&
                   (p[i + 2] & 0xc0) == 0x80 && (p[i + 3] & 0xc0) == 0x80) {
            cp = ((c & 0x07) << 18) | ((p[i + 1] & 0x3f) << 12) | ((p[i + 2] & 0x3f) << 6) |
                 (p[i + 3] & 0x3f);
            len = 4;
            if (cp < 0x10000 || cp > 0x10ffff) cp = 0xfffd;
        }
        i += len;
        // Code points above U+FFFF are split into a surrogate pair. U+1F600 minus 0x10000 is
        // 0xF600, which gives 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string &s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        // Only a high surrogate followed by a low one joins into a code point. An unpaired
        // surrogate of either kind becomes U+FFFD, so the output is valid UTF-8.
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < s.size() && s[i + 1] >= 0xdc00 &&
            s[i + 1] < 0xe000) {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (s[i + 1] - 0xdc00);
            ++i;
        } else if (cp >= 0xd800 && cp < 0xe000) {
            cp = 0xfffd;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

} // namespace res
} // namespace apkweld
