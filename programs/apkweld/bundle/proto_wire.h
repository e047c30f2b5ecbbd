// The protocol buffer wire format, as far as an App Bundle needs it: a
// writer of messages (varints, length-delimited fields, fixed32) and a
// reader that walks the fields of one message at a time.
//
// The writer writes what it is told, in the order it is told: a caller of a
// proto3 message leaves out fields at their default value itself, and writes
// a member of a oneof even when it is zero (its presence is the value).
#pragma once

#include "crypto/crypto.h" // Bytes

#include <cstddef>
#include <cstdint>
#include <string>

namespace apkweld {
namespace proto {

enum WireType : std::uint8_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

class Writer {
  public:
    // uint32, uint64, bool and enum fields.
    void varint(std::uint32_t field, std::uint64_t value);
    // int32 fields: a negative value takes ten bytes, as protobuf writes it.
    void int32(std::uint32_t field, std::int32_t value);
    void boolean(std::uint32_t field, bool value) { varint(field, value ? 1 : 0); }
    void fixed32(std::uint32_t field, std::uint32_t value);
    // float fields: the IEEE 754 bits, little-endian.
    void floatBits(std::uint32_t field, std::uint32_t bits) { fixed32(field, bits); }
    void bytes(std::uint32_t field, const std::uint8_t *data, std::size_t size);
    void bytes(std::uint32_t field, const Bytes &data) { bytes(field, data.data(), data.size()); }
    void string(std::uint32_t field, const std::string &text);
    void message(std::uint32_t field, const Writer &inner) { bytes(field, inner.out_); }
    // An empty message (a oneof member whose type has no fields, or a
    // message whose every field is at its default).
    void emptyMessage(std::uint32_t field) { bytes(field, nullptr, 0); }

    const Bytes &data() const { return out_; }
    Bytes take() { return std::move(out_); }
    bool empty() const { return out_.empty(); }

  private:
    void tag(std::uint32_t field, WireType type);
    void rawVarint(std::uint64_t value);
    Bytes out_;
};

// One field as read: its number and wire type, and its value (varint and
// fixed values in `number`, length-delimited ones in data/size).
struct Field {
    std::uint32_t field = 0;
    WireType type = kVarint;
    std::uint64_t number = 0;
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::string text() const { return std::string(reinterpret_cast<const char *>(data), size); }
};

// Walks the fields of one message over bytes it does not own. Malformed
// input (a varint past ten bytes, a length past the end, a group or an
// unknown wire type) stops it with failed() set.
class Reader {
  public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    explicit Reader(const Bytes &b) : Reader(b.data(), b.size()) {}
    explicit Reader(const Field &f) : Reader(f.data, f.size) {}
    // The next field; false at the end or on malformed input.
    bool next(Field &out);
    bool failed() const { return failed_; }
    // Where reading stopped (the offset of the failure).
    std::size_t offset() const { return pos_; }

  private:
    bool varint(std::uint64_t &out);
    const std::uint8_t *data_;
    std::size_t size_, pos_ = 0;
    bool failed_ = false;
};

} // namespace proto
} // namespace apkweld
