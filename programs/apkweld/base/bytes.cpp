/*
 * Implements the bounds-checked little-endian reads of LeReader and the length-prefixed write that
 * mirrors them: putPrefixed emits a 4-byte length and then the bytes, and prefixed reads that
 * layout back, either as a copy or as a sub-reader over the same memory.
 */
#include "base/bytes.h"

namespace apkweld {

void putPrefixed(Bytes &out, const Bytes &value) {
    put32(out, static_cast<std::uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

bool LeReader::u32(std::uint32_t &v) {
    // Comparing what remains, rather than pos_ + 4, against size_ cannot overflow; on failure pos_
    // is left unchanged.
    if (size_ - pos_ < 4) return false;
    v = 0;
    // Builds the value from the highest byte down: bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += 4;
    return true;
}
bool LeReader::u64(std::uint64_t &v) {
    if (size_ - pos_ < 8) return false;
    v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += 8;
    return true;
}
bool LeReader::prefixed(LeReader &inner) {
    std::uint32_t n = 0;
    if (!u32(n) || size_ - pos_ < n) return false;
    // The inner reader points into the same memory, which must outlive it.
    inner = LeReader(data_ + pos_, n);
    pos_ += n;
    return true;
}
bool LeReader::bytes(std::size_t n, Bytes &out) {
    if (size_ - pos_ < n) return false;
    out.assign(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return true;
}
bool LeReader::prefixed(Bytes &value) {
    LeReader inner(nullptr, 0);
    if (!prefixed(inner)) return false;
    value.assign(inner.data_, inner.data_ + inner.size_);
    return true;
}

} // namespace apkweld
