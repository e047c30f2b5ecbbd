// The two digests of a DEX header: the Adler-32 checksum that the runtime
// checks and the SHA-1 signature that identifies the file.
#include "dex_model.h"

#include <cstring>

namespace apkweld::dex {

// Computes Adler-32. `a` starts at 1 and adds each byte, and `b` adds each step's `a`. Both are
// reduced modulo 65521 only once per chunk, not once per byte. The result puts `b` in the high 16
// bits and `a` in the low 16, so empty input returns 1.
std::uint32_t adler32(const std::uint8_t *data, std::size_t size) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = 1, b = 0;
    while (size > 0) {
        // 5552 bytes is the most that cannot overflow b before the modulo.
        std::size_t n = size < 5552 ? size : 5552;
        size -= n;
        while (n-- > 0) {
            a += *data++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

namespace {

// Rotates left by n bits. The only callers pass 1, 5 or 30, so the right shift by 32 - n never
// reaches the undefined shift by 32.
std::uint32_t rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Runs one SHA-1 compression. It reads the 64-byte block as 16 big-endian words, expands them to
// 80, runs four 20-round stages and adds the result into `h`. Because each block builds on the `h`
// left by the last, blocks must be fed in message order.
void sha1Block(std::uint32_t h[5], const std::uint8_t *block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    // Each expanded word is the XOR of four earlier words, rotated left by one bit.
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        std::uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

} // namespace

// Hashes every whole 64-byte block straight from `data`. The leftover bytes, a 0x80 marker and the
// 64-bit big-endian message length in bits then go into one or two zeroed final blocks. The digest
// is the five state words written big-endian.
void sha1(const std::uint8_t *data, std::size_t size, std::uint8_t digest[20]) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::size_t whole = size - size % 64;
    for (std::size_t i = 0; i < whole; i += 64) sha1Block(h, data + i);
    std::uint8_t tail[128] = {};
    std::size_t rest = size - whole;
    if (rest > 0) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    // The marker and the 8 length bytes must fit after the leftover bytes. With rest 55: 55 + 1 +
    // 8 = 64, so one block is enough. With rest 56 the total is 65, so a second block is used and
    // the length lands in bytes 120 to 127.
    std::size_t tailSize = rest + 1 + 8 <= 64 ? 64 : 128;
    std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    sha1Block(h, tail);
    if (tailSize == 128) sha1Block(h, tail + 64);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
}

} // namespace apkweld::dex
