/*
 * Parses a string pool chunk into raw byte regions: the header bytes past the known fields, the
 * offset arrays, the gap, the encoded strings and the styles. It also keeps a decoded UTF-8 copy
 * of each string. write() emits the same regions in the same order, so an unedited pool gives back
 * its bytes. read() checks every string and every style run up front, and spans() relies on those
 * checks. Edits go through add(), which encodes a string and appends it to the strings region;
 * append() and insert() then record its offset and decoded text so at() and find() agree with what
 * write() stores.
 */
#include "res/string_pool.h"

namespace apkweld {

using namespace res;

namespace {

// Decodes the string at `at` of region[0, size): its text as UTF-8, false
// with the reason when it does not fit or lacks its terminator.
bool decodeString(const std::uint8_t *region, std::size_t size, std::size_t at, bool utf8,
                  std::string &text, const char *&why) {
    // The default reason; it is replaced only when the length fits but the terminator is not zero.
    why = "a string runs past the pool";
    if (at >= size) return false;
    const std::uint8_t *p = region + at;
    std::size_t left = size - at;
    if (utf8) {
        // Two lengths, each one byte or two with the high bit set: the
        // length in UTF-16 units, then in bytes.
        std::size_t pos = 0;
        std::size_t lengths[2] = {0, 0};
        // Each length is one byte, or two bytes when the high bit is set, with 15 bits in all:
        // 0x81 0x23 gives (0x01 << 8) | 0x23 = 291.
        for (auto &len : lengths) {
            if (pos >= left) return false;
            len = p[pos++];
            if (len & 0x80) {
                if (pos >= left) return false;
                len = ((len & 0x7f) << 8) | p[pos++];
            }
        }
        // Only the byte length is used. Keeping it below the bytes left guarantees that the
        // terminator byte at pos + lengths[1] lies inside the region.
        if (lengths[1] >= left - pos) return false;
        if (p[pos + lengths[1]] != 0) {
            why = "a string lacks its terminating zero";
            return false;
        }
        text.assign(reinterpret_cast<const char *>(p + pos), lengths[1]);
        return true;
    }
    if (left < 2) return false;
    // The unit count is one 16-bit unit, or two when the high bit is set: 0x8001 0x0002 gives (1
    // << 16) | 2 = 65538 units.
    std::size_t len = get16(p), pos = 2;
    if (len & 0x8000) {
        if (left < 4) return false;
        len = ((len & 0x7fff) << 16) | get16(p + 2);
        pos = 4;
    }
    // Strictly fewer units than fit leaves room for the terminating unit. With 6 bytes after the
    // length, at most 2 units pass.
    if (len >= (left - pos) / 2) return false;
    if (get16(p + pos + 2 * len) != 0) {
        why = "a string lacks its terminating zero";
        return false;
    }
    std::u16string units(len, u'\0');
    for (std::size_t i = 0; i < len; ++i)
        units[i] = static_cast<char16_t>(get16(p + pos + 2 * i));
    text = utf16ToUtf8(units);
    return true;
}

} // namespace

ResResult StringPool::read(const std::uint8_t *data, std::size_t size, std::size_t base,
                           StringPool &out) {
    // The pool is reset first, so a failed read leaves no part of an earlier pool in out.
    out = StringPool();
    ChunkHeader h;
    if (ResResult r = readChunkHeader(data, size, 0, base, h); !r) return r;
    if (h.type != kStringPoolChunk) return resFailure("a string pool was expected", base);
    // The 28 bytes are the eight fields read below: type, header size, chunk size, the two counts,
    // flags, and the two start offsets.
    if (h.headerSize < 28) return resFailure("the string pool header is too short", base + 2);
    const std::size_t end = h.size;
    const std::uint32_t count = get32(data + 8), styleCount = get32(data + 12);
    out.flags_ = get32(data + 16);
    const std::uint32_t stringsStart = get32(data + 20), stylesStart = get32(data + 24);
    out.headerExtra_.assign(data + 28, data + h.headerSize);
    // Both counts are compared by division rather than multiplication, so a huge count cannot
    // overflow. The second subtraction cannot wrap because count already passed the first test.
    if (count > (end - h.headerSize) / 4 || styleCount > (end - h.headerSize) / 4 - count)
        return resFailure("the string pool counts more strings than it holds", base + 8);
    const std::size_t arraysEnd = h.headerSize + 4 * (static_cast<std::size_t>(count) + styleCount);
    // An empty pool whose strings start is stored as 0 is remembered, so write() stores 0 again
    // instead of the computed position.
    out.zeroStringsStart_ = stringsStart == 0 && count == 0;
    const std::size_t stringsBegin = out.zeroStringsStart_ ? arraysEnd : stringsStart;
    if (stringsBegin < arraysEnd || stringsBegin > end)
        return resFailure("the strings of the pool start outside it", base + 20);
    out.stylesPresent_ = stylesStart != 0;
    if (styleCount > 0 && !out.stylesPresent_)
        return resFailure("the string pool has styles but no style data", base + 24);
    if (out.stylesPresent_ && (stylesStart < stringsBegin || stylesStart > end))
        return resFailure("the styles of the pool start outside it", base + 24);
    const std::size_t stringsEnd = out.stylesPresent_ ? stylesStart : end;
    // Any bytes between the offset arrays and the strings are kept verbatim so that write()
    // reproduces them.
    out.gap_.assign(data + arraysEnd, data + stringsBegin);
    out.strings_.assign(data + stringsBegin, data + stringsEnd);
    if (out.stylesPresent_) out.styles_.assign(data + stylesStart, data + end);

    out.offsets_.resize(count);
    out.decoded_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t field = h.headerSize + 4 * static_cast<std::size_t>(i);
        out.offsets_[i] = get32(data + field);
        const char *why = nullptr;
        // Offsets count from the strings region, so each string is decoded within strings_ only.
        // The error points at the string when its offset is in range, else at its offset field.
        if (!decodeString(out.strings_.data(), out.strings_.size(), out.offsets_[i], out.utf8(),
                          out.decoded_[i], why))
            return resFailure(std::string(why) + " (string " + std::to_string(i) + ")",
                              base + (out.offsets_[i] < out.strings_.size()
                                          ? stringsBegin + out.offsets_[i]
                                          : field));
    }
    out.styleOffsets_.resize(styleCount);
    for (std::uint32_t i = 0; i < styleCount; ++i) {
        const std::size_t field = h.headerSize + 4 * (static_cast<std::size_t>(count) + i);
        const std::uint32_t at = get32(data + field);
        out.styleOffsets_[i] = at;
        // Spans of three words (name, first, last) up to an end marker.
        std::size_t pos = at;
        for (;;) {
            if (pos > out.styles_.size() || out.styles_.size() - pos < 4)
                return resFailure("a style runs past the pool", base + field);
            const std::uint32_t name = get32(out.styles_.data() + pos);
            if (name == 0xffffffffu) break;
            if (name >= count)
                return resFailure("a style names a string outside the pool",
                                  base + stylesStart + pos);
            if (out.styles_.size() - pos < 12)
                return resFailure("a style runs past the pool", base + field);
            pos += 12;
        }
    }
    return {};
}

std::vector<StringPool::Span> StringPool::spans(std::size_t i) const {
    std::vector<Span> out;
    // Only the first styleCount strings can have styles; any other index gets no spans.
    if (i >= styleOffsets_.size()) return out;
    // read() checked that every style lies in the pool and ends.
    for (std::size_t pos = styleOffsets_[i]; pos + 4 <= styles_.size(); pos += 12) {
        const std::uint32_t name = get32(styles_.data() + pos);
        if (name == 0xffffffffu || pos + 12 > styles_.size()) break;
        out.push_back({name, get32(styles_.data() + pos + 4), get32(styles_.data() + pos + 8)});
    }
    return out;
}

void StringPool::write(Bytes &out) const {
    const std::size_t start = out.size();
    const std::size_t headerSize = 28 + headerExtra_.size();
    // Example: no extra header, 3 strings, 1 style and no gap give 28 + 4 * 4 = 44.
    const std::size_t stringsPos =
        headerSize + 4 * (offsets_.size() + styleOffsets_.size()) + gap_.size();
    put16(out, kStringPoolChunk);
    put16(out, static_cast<std::uint16_t>(headerSize));
    // This placeholder is patched at the end, once the chunk's length is known.
    put32(out, 0); // size, below
    put32(out, static_cast<std::uint32_t>(offsets_.size()));
    put32(out, static_cast<std::uint32_t>(styleOffsets_.size()));
    put32(out, flags_);
    put32(out, zeroStringsStart_ && offsets_.empty() ? 0 : static_cast<std::uint32_t>(stringsPos));
    // The styles follow strings_ directly, so their start moves with every string appended by
    // add().
    put32(out, stylesPresent_ ? static_cast<std::uint32_t>(stringsPos + strings_.size()) : 0);
    out.insert(out.end(), headerExtra_.begin(), headerExtra_.end());
    for (std::uint32_t o : offsets_)
        put32(out, o);
    for (std::uint32_t o : styleOffsets_)
        put32(out, o);
    out.insert(out.end(), gap_.begin(), gap_.end());
    out.insert(out.end(), strings_.begin(), strings_.end());
    out.insert(out.end(), styles_.begin(), styles_.end());
    // The chunk size is the bytes written since start, including the header.
    set32(out, start + 4, static_cast<std::uint32_t>(out.size() - start));
}

const std::string &StringPool::at(std::size_t i) const {
    // A static empty string lets an out-of-range index return a reference without storing
    // anything.
    static const std::string empty;
    return i < decoded_.size() ? decoded_[i] : empty;
}

// Linear scan over the decoded copies; a from past the end gives -1.
long StringPool::find(const std::string &s, std::size_t from) const {
    for (std::size_t i = from; i < decoded_.size(); ++i)
        if (decoded_[i] == s) return static_cast<long>(i);
    return -1;
}

bool StringPool::encode(const std::string &s, Bytes &out) const {
    const std::u16string units = utf8ToUtf16(s);
    if (utf8()) {
        // The bytes are those of the UTF-16 text converted back, so that
        // invalid input is stored as the replacement character both ways.
        const std::string bytes = utf16ToUtf8(units);
        // The two-byte length form holds 15 bits, so both the unit count and the byte count must
        // stay at or below 0x7fff.
        if (units.size() > 0x7fff || bytes.size() > 0x7fff) return false;
        for (std::size_t len : {units.size(), bytes.size()}) {
            // Example: 200 bytes are written as 0x80 | (200 >> 8) = 0x80, then the low byte 0xC8.
            // At most 0x7f takes one byte.
            if (len > 0x7f) put8(out, static_cast<std::uint8_t>(0x80 | (len >> 8)));
            put8(out, static_cast<std::uint8_t>(len));
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
        put8(out, 0);
        return true;
    }
    if (units.size() > 0x7fffffff) return false;
    // Example: 70000 units (0x11170) are written as 0x8001, then 0x1170.
    if (units.size() > 0x7fff) {
        put16(out, static_cast<std::uint16_t>(0x8000 | (units.size() >> 16)));
        put16(out, static_cast<std::uint16_t>(units.size()));
    } else {
        put16(out, static_cast<std::uint16_t>(units.size()));
    }
    for (char16_t u : units)
        put16(out, static_cast<std::uint16_t>(u));
    put16(out, 0);
    return true;
}

bool StringPool::add(const std::string &s, std::uint32_t &offset) {
    Bytes encoded;
    if (!encode(s, encoded)) return false;
    // The new string begins at the region's current end, before the padding that follows it.
    offset = static_cast<std::uint32_t>(strings_.size());
    strings_.insert(strings_.end(), encoded.begin(), encoded.end());
    padTo4(strings_);
    return true;
}

bool StringPool::append(const std::string &s, std::uint32_t &index) {
    std::uint32_t offset = 0;
    if (!add(s, offset)) return false;
    index = static_cast<std::uint32_t>(offsets_.size());
    offsets_.push_back(offset);
    // Stored as read back, so that find() sees what the pool holds.
    decoded_.push_back(utf16ToUtf8(utf8ToUtf16(s)));
    return true;
}

bool StringPool::insert(std::size_t index, const std::string &s) {
    // Styled strings are the first styleCount, so an index below that would move one away from its
    // style. Example: with 2 styles, index 1 is refused and index 2 is accepted. An index equal to
    // the size inserts at the end.
    if (index > offsets_.size() || index < styleOffsets_.size()) return false;
    std::uint32_t offset = 0;
    if (!add(s, offset)) return false;
    // Only the string offsets and decoded copies shift; the style offsets keep pointing at the
    // same styled strings.
    offsets_.insert(offsets_.begin() + static_cast<long>(index), offset);
    decoded_.insert(decoded_.begin() + static_cast<long>(index), utf16ToUtf8(utf8ToUtf16(s)));
    return true;
}

} // namespace apkweld
