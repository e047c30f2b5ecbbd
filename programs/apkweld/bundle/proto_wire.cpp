/*
 * Writes and reads the protobuf wire format. Writer appends tagged fields to a byte buffer, with a
 * tag of field<<3|wire type followed by the payload. Reader walks a borrowed buffer one field at a
 * time through next. Any malformed field sets a sticky failure that ends all later reads.
 */
#include "bundle/proto_wire.h"

namespace apkweld {
namespace proto {

// Little-endian base 128, seven bits per byte, with the high bit set on every byte but the last.
// For example, 300 becomes 0xac 0x02.
void Writer::rawVarint(std::uint64_t value) {
    while (value >= 0x80) {
        out_.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(value));
}

void Writer::tag(std::uint32_t field, WireType type) {
    rawVarint((static_cast<std::uint64_t>(field) << 3) | type);
}

void Writer::varint(std::uint32_t field, std::uint64_t value) {
    tag(field, kVarint);
    rawVarint(value);
}

void Writer::int32(std::uint32_t field, std::int32_t value) {
    // Sign-extended to 64 bits, so that readers of int64 see the same value.
    varint(field, static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

void Writer::fixed32(std::uint32_t field, std::uint32_t value) {
    tag(field, kFixed32);
    // The four bytes are written least significant first.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Writer::bytes(std::uint32_t field, const std::uint8_t *data, std::size_t size) {
    tag(field, kLengthDelimited);
    rawVarint(size);
    // A zero size inserts nothing, so data is not read then.
    if (size) out_.insert(out_.end(), data, data + size);
}

void Writer::string(std::uint32_t field, const std::string &text) {
    bytes(field, reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

bool Reader::varint(std::uint64_t &out) {
    out = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        if (pos_ >= size_) return false;
        const std::uint8_t b = data_[pos_++];
        // The tenth byte carries only bit 63, so a value above 1 there would overflow 64 bits and
        // is refused. More than ten bytes also fail.
        if (shift == 63 && b > 1) return false;
        out |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool Reader::next(Field &out) {
    if (failed_ || pos_ >= size_) return false;
    const std::size_t start = pos_;
    std::uint64_t key = 0;
    // Field number 0, or one beyond the largest the format allows, is refused like an unreadable
    // key.
    if (!varint(key) || (key >> 3) == 0 || (key >> 3) > 0x1fffffff) {
        pos_ = start;
        failed_ = true;
        return false;
    }
    out = Field();
    out.field = static_cast<std::uint32_t>(key >> 3);
    out.type = static_cast<WireType>(key & 7);
    bool ok = true;
    switch (out.type) {
    case kVarint:
        ok = varint(out.number);
        break;
    case kFixed64:
    case kFixed32: {
        const std::size_t n = out.type == kFixed32 ? 4 : 8;
        // The remaining count is compared first, so the check cannot overflow.
        ok = size_ - pos_ >= n;
        for (std::size_t i = 0; ok && i < n; ++i)
            out.number |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        if (ok) pos_ += n;
        break;
    }
    case kLengthDelimited: {
        std::uint64_t length = 0;
        ok = varint(length) && length <= size_ - pos_;
        if (ok) {
            // data points into the reader's own buffer, which must outlive the Field.
            out.data = data_ + pos_;
            out.size = static_cast<std::size_t>(length);
            pos_ += out.size;
        }
        break;
    }
    default:
        ok = false; // groups (3, 4) are not used by any message here
    }
    // On any failure the position goes back to the field's start, and failed_ makes every later
    // next return false.
    if (!ok) {
        pos_ = start;
        failed_ = true;
    }
    return ok;
}

} // namespace proto
} // namespace apkweld
