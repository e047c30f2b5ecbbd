// The building blocks shared by the compiled resource formats of an APK
// (binary XML and resources.arsc): chunk headers, typed values, and the
// result a reader of such a file returns.
#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace apkweld {

// What a reader of outside input returns: ok, or what failed and at which
// byte of the file.
struct ResResult {
    bool ok = true;
    std::string message;
    std::size_t offset = 0;
    explicit operator bool() const { return ok; }
};

inline ResResult resFailure(const std::string &message, std::size_t offset) {
    return {false, message, offset};
}

namespace res {

// Chunk types.
inline constexpr std::uint16_t kStringPoolChunk = 0x0001;
inline constexpr std::uint16_t kTableChunk = 0x0002;
inline constexpr std::uint16_t kXmlChunk = 0x0003;
inline constexpr std::uint16_t kXmlStartNamespace = 0x0100;
inline constexpr std::uint16_t kXmlEndNamespace = 0x0101;
inline constexpr std::uint16_t kXmlStartElement = 0x0102;
inline constexpr std::uint16_t kXmlEndElement = 0x0103;
inline constexpr std::uint16_t kXmlCData = 0x0104;
inline constexpr std::uint16_t kXmlResourceMap = 0x0180;
inline constexpr std::uint16_t kPackageChunk = 0x0200;
inline constexpr std::uint16_t kTypeChunk = 0x0201;
inline constexpr std::uint16_t kTypeSpecChunk = 0x0202;

// Value types (Res_value::dataType).
inline constexpr std::uint8_t kTypeNull = 0x00;
inline constexpr std::uint8_t kTypeReference = 0x01;
inline constexpr std::uint8_t kTypeAttribute = 0x02;
inline constexpr std::uint8_t kTypeString = 0x03;
inline constexpr std::uint8_t kTypeFloat = 0x04;
inline constexpr std::uint8_t kTypeDimension = 0x05;
inline constexpr std::uint8_t kTypeFraction = 0x06;
inline constexpr std::uint8_t kTypeIntDec = 0x10;
inline constexpr std::uint8_t kTypeIntHex = 0x11;
inline constexpr std::uint8_t kTypeBoolean = 0x12;
inline constexpr std::uint8_t kTypeArgb8 = 0x1c;
inline constexpr std::uint8_t kTypeRgb8 = 0x1d;
inline constexpr std::uint8_t kTypeArgb4 = 0x1e;
inline constexpr std::uint8_t kTypeRgb4 = 0x1f;

// "No string" in a string pool reference.
inline constexpr std::uint32_t kNoIndex = 0xffffffffu;

inline void put8(Bytes &b, std::uint8_t v) { b.push_back(v); }
inline void padTo4(Bytes &b) {
    while (b.size() % 4)
        b.push_back(0);
}

struct ChunkHeader {
    std::uint16_t type = 0;
    std::uint16_t headerSize = 0;
    std::uint32_t size = 0;
};

// Reads the chunk header at `at` of data[0, end) and checks that the chunk
// fits: a header of at least 8 bytes, within the chunk, the chunk within
// `end`. `base` is the offset of data in the file, for the message.
ResResult readChunkHeader(const std::uint8_t *data, std::size_t end, std::size_t at,
                          std::size_t base, ChunkHeader &out);

// A typed value (Res_value): 8 bytes, size, a zero, type and data.
struct ResValue {
    std::uint16_t size = 8; // aapt leaves the value of a plain text node all zero
    std::uint8_t type = kTypeNull;
    std::uint32_t data = 0;
    bool operator==(const ResValue &o) const { return type == o.type && data == o.data; }
    bool operator!=(const ResValue &o) const { return !(*this == o); }
};
// Reads a value at p (8 bytes available); false when its size field is
// neither 8 nor 0 (an empty value).
bool readValue(const std::uint8_t *p, ResValue &out);
void writeValue(Bytes &b, const ResValue &v);

// Text conversions for the pools: UTF-8 (our strings) to UTF-16 and back.
// Invalid UTF-8 bytes become U+FFFD.
std::u16string utf8ToUtf16(const std::string &s);
std::string utf16ToUtf8(const std::u16string &s);

} // namespace res

using res::ResValue;

} // namespace apkweld
