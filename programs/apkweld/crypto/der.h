// DER, the encoding of certificates, keys, PKCS#7 and PKCS#12: a reader that
// walks one level of elements at a time over bytes it does not own, and
// writers that build an element from its parts. The reader takes outside
// input: it refuses what DER does not allow (indefinite lengths, lengths past
// the end, multi-byte tags) and says at which offset.
#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace apkweld {
namespace der {

enum Tag : std::uint8_t {
    kBoolean = 0x01,
    kInteger = 0x02,
    kBitString = 0x03,
    kOctetString = 0x04,
    kNull = 0x05,
    kOid = 0x06,
    kUtf8String = 0x0c,
    kPrintableString = 0x13,
    kT61String = 0x14,
    kIa5String = 0x16,
    kUtcTime = 0x17,
    kGeneralizedTime = 0x18,
    kUniversalString = 0x1c,
    kBmpString = 0x1e,
    kSequence = 0x30,
    kSet = 0x31,
};
// The tag of [n], constructed for EXPLICIT and for IMPLICIT SEQUENCE/SET.
constexpr std::uint8_t contextTag(int n, bool constructed) {
    return static_cast<std::uint8_t>(0x80 | (constructed ? 0x20 : 0) | n);
}

struct Element {
    std::uint8_t tag = 0;
    std::size_t offset = 0; // of the tag byte, counted from the reader's base offset
    std::size_t headerSize = 0;
    std::size_t length = 0;
    const std::uint8_t *content = nullptr;

    bool constructed() const { return (tag & 0x20) != 0; }
    // The whole TLV, header included.
    Bytes encoded() const;
    // The content only.
    Bytes bytes() const;
    // Offset of the first content byte.
    std::size_t contentOffset() const { return offset + headerSize; }
};

class Reader {
  public:
    Reader(const std::uint8_t *data, std::size_t size, std::size_t baseOffset = 0);
    explicit Reader(const Bytes &data) : Reader(data.data(), data.size()) {}
    // The reader keeps pointers into the bytes: a temporary would leave them dangling.
    explicit Reader(Bytes &&) = delete;
    // Reads the content of a constructed element (offsets stay those of the whole).
    explicit Reader(const Element &e) : Reader(e.content, e.length, e.contentOffset()) {}

    bool atEnd() const { return pos_ >= size_ || failed_; }
    // The next element; false with error() at the end or on malformed input.
    bool next(Element &out);
    // The next element, which must carry this tag.
    bool expect(std::uint8_t tag, Element &out);
    // Whether the next element carries this tag (for OPTIONAL fields).
    bool nextIs(std::uint8_t tag) const;
    // Records a failure found by the caller (the first one is kept); false.
    bool fail(const std::string &message, std::size_t offset);

    const std::string &error() const { return error_; }
    std::size_t errorOffset() const { return errorOffset_; }
    // Where the next element starts.
    std::size_t offset() const { return base_ + pos_; }

  private:
    const std::uint8_t *data_;
    std::size_t size_, base_, pos_ = 0;
    bool failed_ = false;
    std::string error_;
    std::size_t errorOffset_ = 0;
};

//--- reading values ----------------------------------------------------------
// An INTEGER that must not be negative, as big-endian bytes without leading zeros
// (zero gives one zero byte).
bool unsignedInteger(const Element &e, Bytes &out);
// An INTEGER that fits a long long.
bool smallInteger(const Element &e, long long &out);
// An OBJECT IDENTIFIER in dotted form; empty when malformed.
std::string oidText(const Element &e);
// A BIT STRING with no unused bits, without its leading count byte.
bool bitStringBytes(const Element &e, Bytes &out);
// The text of a string element (UTF8String, PrintableString, IA5String,
// T61String as Latin-1, BMPString and UniversalString), as UTF-8.
bool stringText(const Element &e, std::string &out);

//--- writing -----------------------------------------------------------------
Bytes tlv(std::uint8_t tag, const Bytes &content);
Bytes sequence(const std::vector<Bytes> &items);
// SET OF: the items sorted by their encodings, as DER requires.
Bytes set(const std::vector<Bytes> &items);
// From big-endian unsigned bytes (leading zeros dropped, a zero byte added
// when the top bit is set).
Bytes integer(const Bytes &bigEndianUnsigned);
Bytes integer(long long v);
// Empty result for a malformed dotted text.
Bytes oid(const char *dotted);
Bytes null();
Bytes boolean(bool v);
Bytes octetString(const Bytes &b);
// With no unused bits.
Bytes bitString(const Bytes &b);
Bytes utf8String(const std::string &s);
Bytes printableString(const std::string &s);
// UTCTime up to 2049, GeneralizedTime from 2050 (as certificates must).
Bytes certificateTime(std::time_t t);
Bytes explicitContext(int n, const Bytes &inner);
Bytes implicitContext(int n, const Bytes &content, bool constructed);

} // namespace der
} // namespace apkweld
