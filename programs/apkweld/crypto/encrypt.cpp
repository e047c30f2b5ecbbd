#include "crypto/encrypt.h"

#include "common/md5.h"

#include "crypto/crypto.h"

#include <algorithm>

namespace apkweld {

namespace {

uint8_t xtime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

uint8_t mul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

uint8_t inverse(uint8_t a) {
    if (!a) return 0;
    uint8_t r = 1; // a^254 is the inverse in GF(2^8)
    for (int i = 0; i < 254; ++i) r = mul(r, a);
    return r;
}

const std::array<uint8_t, 256> &sbox() {
    static const std::array<uint8_t, 256> box = [] {
        std::array<uint8_t, 256> s{};
        for (int i = 0; i < 256; ++i) {
            uint8_t b = inverse(static_cast<uint8_t>(i)), x = b;
            for (int k = 1; k <= 4; ++k) x ^= static_cast<uint8_t>((b << k) | (b >> (8 - k)));
            s[static_cast<size_t>(i)] = static_cast<uint8_t>(x ^ 0x63);
        }
        return s;
    }();
    return box;
}

std::array<uint8_t, 176> expandKey(const AesKey &key) {
    std::array<uint8_t, 176> w{};
    for (int i = 0; i < 16; ++i) w[static_cast<size_t>(i)] = key[static_cast<size_t>(i)];
    uint8_t rcon = 1;
    for (size_t i = 16; i < 176; i += 4) {
        uint8_t t[4] = {w[i - 4], w[i - 3], w[i - 2], w[i - 1]};
        if (i % 16 == 0) {
            uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(sbox()[t[1]] ^ rcon);
            t[1] = sbox()[t[2]];
            t[2] = sbox()[t[3]];
            t[3] = sbox()[first];
            rcon = xtime(rcon);
        }
        for (size_t k = 0; k < 4; ++k) w[i + k] = static_cast<uint8_t>(w[i + k - 16] ^ t[k]);
    }
    return w;
}

AesBlock encryptWith(const std::array<uint8_t, 176> &w, AesBlock s) {
    auto addRoundKey = [&](int round) {
        for (size_t i = 0; i < 16; ++i) s[i] ^= w[static_cast<size_t>(round) * 16 + i];
    };
    addRoundKey(0);
    for (int round = 1; round <= 10; ++round) {
        for (auto &b : s) b = sbox()[b];
        AesBlock t = s; // shift rows: byte (row r, column c) sits at 4c + r
        for (size_t c = 0; c < 4; ++c)
            for (size_t r = 0; r < 4; ++r) s[4 * c + r] = t[4 * ((c + r) % 4) + r];
        if (round != 10)
            for (size_t c = 0; c < 4; ++c) {
                uint8_t *col = &s[4 * c];
                uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = static_cast<uint8_t>(xtime(a0) ^ xtime(a1) ^ a1 ^ a2 ^ a3);
                col[1] = static_cast<uint8_t>(a0 ^ xtime(a1) ^ xtime(a2) ^ a2 ^ a3);
                col[2] = static_cast<uint8_t>(a0 ^ a1 ^ xtime(a2) ^ xtime(a3) ^ a3);
                col[3] = static_cast<uint8_t>(xtime(a0) ^ a0 ^ a1 ^ a2 ^ xtime(a3));
            }
        addRoundKey(round);
    }
    return s;
}

} // namespace

AesBlock aes128EncryptBlock(const AesKey &key, const AesBlock &block) {
    return encryptWith(expandKey(key), block);
}

std::string aes128CbcEncrypt(const AesKey &key, const AesBlock &iv, const std::string &plain) {
    const auto w = expandKey(key);
    std::string padded = plain;
    size_t pad = 16 - plain.size() % 16;
    padded.append(pad, static_cast<char>(pad));
    std::string out;
    out.reserve(padded.size());
    AesBlock chain = iv;
    for (size_t at = 0; at < padded.size(); at += 16) {
        AesBlock b;
        for (size_t i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(padded[at + i]) ^ chain[i];
        chain = encryptWith(w, b);
        out.append(reinterpret_cast<const char *>(chain.data()), 16);
    }
    return out;
}

AesKey passwordKey(const std::string &password) {
    std::string hex = tansy::md5Hex(password);
    AesKey key{};
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    return key;
}

std::string encryptContent(const std::string &plain, const std::string &password) {
    // The IV is made from the key and the content (HMAC-SHA-256, its first
    // 16 bytes), not drawn at random: the same file in the same app gives
    // the same bytes on every build, and two different files never share an
    // IV. It shows only that two files are the same, as their sizes might.
    const AesKey key = passwordKey(password);
    const Bytes mac = crypto::hmac(crypto::Hash::Sha256, Bytes(key.begin(), key.end()),
                                   plain.data(), plain.size());
    AesBlock iv;
    std::copy(mac.begin(), mac.begin() + 16, iv.begin());
    return std::string(reinterpret_cast<const char *>(iv.data()), 16) +
           aes128CbcEncrypt(key, iv, plain);
}

} // namespace apkweld
