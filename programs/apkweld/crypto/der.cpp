/*
 * Reads and writes DER, the strict form of ASN.1 encoding. A Reader walks a byte buffer one
 * element at a time and fills Elements that point into that buffer, so the buffer must outlive
 * them; the first failure is kept with its absolute offset, and every later read returns false.
 * The value readers turn such Elements into integers, OID text, bit-string bytes or UTF-8 text.
 * Each writer builds its content and passes it to tlv(), the single place where tag and length are
 * encoded, so the writers nest freely.
 */
#include "crypto/der.h"

#include <algorithm>
#include <cstdio>

namespace apkweld {
namespace der {

// The header lies just before the content in the same buffer, so stepping back headerSize bytes
// gives the whole tag-length-value.
Bytes Element::encoded() const {
    const std::uint8_t *start = content - headerSize;
    return Bytes(start, content + length);
}

Bytes Element::bytes() const { return Bytes(content, content + length); }

//--- Reader ------------------------------------------------------------------

Reader::Reader(const std::uint8_t *data, std::size_t size, std::size_t baseOffset)
    : data_(data), size_(size), base_(baseOffset) {}

// Only the first failure is recorded, so a cascade of later errors cannot hide the original cause;
// the return value lets callers write `return fail(...)`.
bool Reader::fail(const std::string &message, std::size_t offset) {
    if (!failed_) {
        failed_ = true;
        error_ = message;
        errorOffset_ = offset;
    }
    return false;
}

// Parses one element at pos_ and moves past it. Only one-byte tags and definite lengths of at most
// four length bytes are taken; for example 30 82 01 0a gives count 2, length 0x010a = 266 and a
// header of 4.
bool Reader::next(Element &out) {
    if (failed_) return false;
    const std::size_t start = pos_;
    if (start >= size_) return fail("an element is missing", base_ + start);
    const std::size_t left = size_ - start;
    const std::uint8_t tag = data_[start];
    // All five low tag bits set signals a tag number that continues in further bytes.
    if ((tag & 0x1f) == 0x1f) return fail("a multi-byte tag", base_ + start);
    if (left < 2) return fail("the element is cut short", base_ + start);
    std::size_t length = data_[start + 1], header = 2;
    // 0x80 as the length byte is the indefinite form, which DER forbids.
    if (length == 0x80) return fail("an indefinite length", base_ + start + 1);
    if (length > 0x80) {
        const std::size_t count = length & 0x7f;
        if (count > sizeof(std::size_t) || count > 4)
            return fail("a length too large", base_ + start + 1);
        if (left < 2 + count) return fail("the element is cut short", base_ + start);
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | data_[start + 2 + i];
        header += count;
    }
    // Subtracting instead of adding avoids overflow on a huge length; earlier checks guarantee
    // header <= left.
    if (length > left - header) return fail("the element runs past its end", base_ + start);
    out.tag = tag;
    out.offset = base_ + start;
    out.headerSize = header;
    out.length = length;
    out.content = data_ + start + header;
    pos_ = start + header + length;
    return true;
}

// The position is taken before next() moves it, so a tag mismatch is reported at the element's
// start.
bool Reader::expect(std::uint8_t tag, Element &out) {
    const std::size_t at = offset();
    if (!next(out)) return false;
    if (out.tag != tag) {
        char text[64];
        std::snprintf(text, sizeof text, "tag 0x%02x where 0x%02x was expected", out.tag, tag);
        return fail(text, at);
    }
    return true;
}

// Peeks without consuming and without recording a failure; false at the end or after a failure.
bool Reader::nextIs(std::uint8_t tag) const {
    return !failed_ && pos_ < size_ && data_[pos_] == tag;
}

//--- reading values ----------------------------------------------------------

bool unsignedInteger(const Element &e, Bytes &out) {
    // Rejects an empty or negative INTEGER and strips leading zero bytes but keeps the last one,
    // so 00 00 81 gives 81 and 00 gives 00.
    if (e.tag != kInteger || e.length == 0 || (e.content[0] & 0x80)) return false;
    std::size_t i = 0;
    while (i + 1 < e.length && e.content[i] == 0) ++i;
    out.assign(e.content + i, e.content + e.length);
    return true;
}

bool smallInteger(const Element &e, long long &out) {
    if (e.tag != kInteger || e.length == 0 || e.length > 8) return false;
    // Starting from all ones when the top bit is set sign-extends the value: content ff 7f gives
    // -129.
    unsigned long long v = (e.content[0] & 0x80) ? ~0ull : 0;
    for (std::size_t i = 0; i < e.length; ++i) v = (v << 8) | e.content[i];
    out = static_cast<long long>(v);
    return true;
}

// Decodes base-128 sub-identifiers, returning an empty string on any malformed input. The first
// one holds two arcs: 2a 86 48 gives 42, that is "1.2", then (6 << 7) | 0x48 = 840, so the result
// is "1.2.840"; values from 80 up all go under arc 2.
std::string oidText(const Element &e) {
    if (e.tag != kOid || e.length == 0) return "";
    std::string text;
    unsigned long long value = 0;
    bool first = true;
    for (std::size_t i = 0; i < e.length; ++i) {
        const std::uint8_t b = e.content[i];
        // A sub-identifier starts with no 0x80 padding and stays within 64 bits.
        if (value == 0 && b == 0x80) return "";
        // Any of the top seven bits set would be lost by the next 7-bit shift.
        if (value >> 57) return "";
        value = (value << 7) | (b & 0x7f);
        if (b & 0x80) {
            // A last byte that still has the continuation bit means the identifier is cut off.
            if (i + 1 == e.length) return "";
            continue;
        }
        if (first) {
            const unsigned long long top = value < 40 ? 0 : value < 80 ? 1 : 2;
            text = std::to_string(top) + "." + std::to_string(value - top * 40);
            first = false;
        } else {
            text += "." + std::to_string(value);
        }
        value = 0;
    }
    return text;
}

bool bitStringBytes(const Element &e, Bytes &out) {
    // Only a bit string with zero unused bits is accepted; the leading count byte is dropped.
    if (e.tag != kBitString || e.length == 0 || e.content[0] != 0) return false;
    out.assign(e.content + 1, e.content + e.length);
    return true;
}

namespace {

// Writes one code point as 1 to 4 UTF-8 bytes; stringText passes at most 0x10ffff.
void appendUtf8(std::string &s, std::uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xc0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xe0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    }
}

} // namespace

// UTF8String, PrintableString and IA5String are copied as they are; each T61String byte is taken
// as the code point of the same value, BMPString as big-endian 16-bit units and UniversalString as
// big-endian 32-bit units. Other tags, and lengths that are not whole units, give false.
bool stringText(const Element &e, std::string &out) {
    out.clear();
    switch (e.tag) {
    case kUtf8String:
    case kPrintableString:
    case kIa5String:
        out.assign(reinterpret_cast<const char *>(e.content), e.length);
        return true;
    case kT61String:
        for (std::size_t i = 0; i < e.length; ++i) appendUtf8(out, e.content[i]);
        return true;
    case kBmpString:
        if (e.length % 2) return false;
        for (std::size_t i = 0; i < e.length; i += 2)
            appendUtf8(out, static_cast<std::uint32_t>(e.content[i] << 8 | e.content[i + 1]));
        return true;
    case kUniversalString:
        if (e.length % 4) return false;
        for (std::size_t i = 0; i < e.length; i += 4) {
            const std::uint32_t c = static_cast<std::uint32_t>(e.content[i]) << 24 |
                                    static_cast<std::uint32_t>(e.content[i + 1]) << 16 |
                                    static_cast<std::uint32_t>(e.content[i + 2]) << 8 |
                                    e.content[i + 3];
            if (c > 0x10ffff) return false;
            appendUtf8(out, c);
        }
        return true;
    default:
        return false;
    }
}

//--- writing -----------------------------------------------------------------

Bytes tlv(std::uint8_t tag, const Bytes &content) {
    // Sized once and filled in place: GCC 12 at -O3 warns falsely about
    // push_back after reserve on byte vectors.
    std::uint8_t header[2 + sizeof(std::size_t)];
    std::size_t h = 0;
    header[h++] = tag;
    const std::size_t n = content.size();
    // Short form below 128; otherwise the long form with as few length bytes as needed, for
    // example 300 gives 82 01 2c.
    if (n < 0x80) {
        header[h++] = static_cast<std::uint8_t>(n);
    } else {
        int count = 0;
        for (std::size_t v = n; v; v >>= 8) ++count;
        header[h++] = static_cast<std::uint8_t>(0x80 | count);
        for (int i = count - 1; i >= 0; --i) header[h++] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    Bytes out(h + n);
    std::copy(header, header + h, out.begin());
    std::copy(content.begin(), content.end(), out.begin() + static_cast<std::ptrdiff_t>(h));
    return out;
}

namespace {

Bytes joined(const std::vector<Bytes> &items) {
    Bytes content;
    for (const Bytes &b : items) content.insert(content.end(), b.begin(), b.end());
    return content;
}

} // namespace

Bytes sequence(const std::vector<Bytes> &items) { return tlv(kSequence, joined(items)); }

// The encodings are sorted byte-wise, so the SET has the same encoding whatever order the caller
// gives; the copy leaves the caller's vector as it was.
Bytes set(const std::vector<Bytes> &items) {
    std::vector<Bytes> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    return tlv(kSet, joined(sorted));
}

Bytes integer(const Bytes &bigEndianUnsigned) {
    std::size_t i = 0;
    while (i < bigEndianUnsigned.size() && bigEndianUnsigned[i] == 0) ++i;
    Bytes content;
    // A zero byte is added when the value is empty or its top bit is set, so it stays positive: 80
    // gives 02 02 00 80 and an empty input gives 02 01 00.
    if (i == bigEndianUnsigned.size() || (bigEndianUnsigned[i] & 0x80)) content.push_back(0);
    content.insert(content.end(), bigEndianUnsigned.begin() + static_cast<std::ptrdiff_t>(i),
                   bigEndianUnsigned.end());
    return tlv(kInteger, content);
}

Bytes integer(long long v) {
    Bytes content;
    const unsigned long long u = static_cast<unsigned long long>(v);
    int count = 8;
    // Drop leading bytes that only repeat the sign of the next one.
    while (count > 1) {
        const std::uint8_t top = static_cast<std::uint8_t>(u >> (8 * (count - 1)));
        const std::uint8_t nextTop = static_cast<std::uint8_t>(u >> (8 * (count - 2)));
        if ((top == 0 && !(nextTop & 0x80)) || (top == 0xff && (nextTop & 0x80)))
            --count;
        else
            break;
    }
    for (int i = count - 1; i >= 0; --i) content.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return tlv(kInteger, content);
}

// Takes decimal arcs separated by single dots; a leading, trailing or doubled dot, any other
// character or an arc that overflows yields empty Bytes.
Bytes oid(const char *dotted) {
    std::vector<unsigned long long> arcs;
    const char *p = dotted;
    while (*p) {
        if (*p < '0' || *p > '9') return {};
        unsigned long long v = 0;
        while (*p >= '0' && *p <= '9') {
            if (v > (~0ull - 9) / 10) return {};
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
        }
        arcs.push_back(v);
        if (*p == '.') {
            ++p;
            if (!*p) return {};
        } else if (*p) {
            return {};
        }
    }
    // The first two arcs share one sub-identifier as 40 * first + second, which needs a first arc
    // of 0 to 2 and a second below 40 unless the first is 2.
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40)) return {};
    // With a first arc of 2 the sum adds 80, which must not wrap.
    if (arcs[1] > ~0ull - 80) return {};
    Bytes content;
    // Emits the most significant 7-bit group first, with the continuation bit on all but the last;
    // ten groups cover 64 bits, and 840 becomes 86 48.
    auto put = [&content](unsigned long long v) {
        std::uint8_t groups[10];
        int n = 0;
        do {
            groups[n++] = static_cast<std::uint8_t>(v & 0x7f);
            v >>= 7;
        } while (v);
        while (n > 0) {
            --n;
            content.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
        }
    };
    put(arcs[0] * 40 + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) put(arcs[i]);
    return tlv(kOid, content);
}

Bytes null() { return tlv(kNull, {}); }

Bytes boolean(bool v) { return tlv(kBoolean, {static_cast<std::uint8_t>(v ? 0xff : 0)}); }

Bytes octetString(const Bytes &b) { return tlv(kOctetString, b); }

Bytes bitString(const Bytes &b) {
    // The leading zero byte counts the unused bits of the last byte.
    Bytes content(b.size() + 1, 0); // no unused bits
    std::copy(b.begin(), b.end(), content.begin() + 1);
    return tlv(kBitString, content);
}

Bytes utf8String(const std::string &s) { return tlv(kUtf8String, Bytes(s.begin(), s.end())); }

Bytes printableString(const std::string &s) {
    return tlv(kPrintableString, Bytes(s.begin(), s.end()));
}

Bytes certificateTime(std::time_t t) {
    // Civil date from days since 1970 (Howard Hinnant's algorithm), so that
    // no time zone or C library quirk enters a certificate.
    long long secs = static_cast<long long>(t);
    // Division truncates toward zero, so for times before 1970 the remainder is moved into
    // 0..86399 and the day count lowered by one.
    long long days = secs / 86400, rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Counting from a date of 1 March puts the leap day at the end of each shifted year; mp counts
    // months from March, which is why January and February belong to the next year.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    const int h = static_cast<int>(rem / 3600), m = static_cast<int>(rem / 60 % 60),
              s = static_cast<int>(rem % 60);
    // Years 1950 to 2049 use UTCTime with a two-digit year, others GeneralizedTime, both in UTC
    // with Z; t = 0 gives "700101000000Z".
    if (year >= 1950 && year < 2050) {
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02dZ", static_cast<int>(year % 100),
                      static_cast<int>(month), static_cast<int>(day), h, m, s);
        return tlv(kUtcTime, Bytes(text, text + 13));
    }
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02dZ", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day), h, m, s);
    return tlv(kGeneralizedTime, Bytes(text, text + 15));
}

// The whole encoded inner element is wrapped, so the tag is always asked for in constructed form;
// implicitContext instead takes the caller's form because it replaces the tag of the original
// type.
Bytes explicitContext(int n, const Bytes &inner) { return tlv(contextTag(n, true), inner); }

Bytes implicitContext(int n, const Bytes &content, bool constructed) {
    return tlv(contextTag(n, constructed), content);
}

} // namespace der
} // namespace apkweld
