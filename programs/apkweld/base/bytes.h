// Bytes, and the little-endian fields every format of an APK is made of:
// ZIP records, resource chunks, DEX items and the APK Signing Block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace apkweld {

using Bytes = std::vector<std::uint8_t>;

inline std::uint16_t get16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(Bytes &b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes &b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put64(Bytes &b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void set16(Bytes &b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void set32(Bytes &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A value of 4 bytes of length, then that many bytes (the APK Signing Block
// nests them).
void putPrefixed(Bytes &out, const Bytes &value);
// A reader over little-endian values and length-prefixed byte strings:
// every read checks the bounds.
class LeReader {
  public:
    LeReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    explicit LeReader(const Bytes &b) : LeReader(b.data(), b.size()) {}
    bool u32(std::uint32_t &v);
    bool u64(std::uint64_t &v);
    // A length-prefixed value.
    bool prefixed(Bytes &value);
    bool prefixed(LeReader &inner);
    // The next n bytes.
    bool bytes(std::size_t n, Bytes &out);
    bool atEnd() const { return pos_ == size_; }

  private:
    const std::uint8_t *data_;
    std::size_t size_, pos_ = 0;
};

} // namespace apkweld
