#include "crypto/encrypt.h"

#include "crypto/crypto.h"

#include <algorithm>

namespace apkweld {

AesBlock aes128EncryptBlock(const AesKey &key, const AesBlock &block) {
    // The first block of CBC under a zero IV is the block cipher itself.
    const std::string chained =
        aes128CbcEncrypt(key, AesBlock{}, std::string(block.begin(), block.end()));
    AesBlock out{};
    if (chained.size() >= out.size()) std::copy_n(chained.begin(), out.size(), out.begin());
    return out;
}

// libgcrypt refuses only a key or IV of the wrong size, and both are 16
// bytes here; the text stays empty if it refuses all the same.
std::string aes128CbcEncrypt(const AesKey &key, const AesBlock &iv, const std::string &plain) {
    Bytes sealed;
    if (!crypto::cbcEncrypt(crypto::Cipher::Aes128, Bytes(key.begin(), key.end()),
                            Bytes(iv.begin(), iv.end()), Bytes(plain.begin(), plain.end()),
                            sealed))
        return {};
    return std::string(sealed.begin(), sealed.end());
}

AesKey passwordKey(const std::string &password) {
    const Bytes digest = crypto::md5(password.data(), password.size());
    AesKey key{};
    std::copy_n(digest.begin(), key.size(), key.begin());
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
