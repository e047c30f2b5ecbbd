// The cryptography of the signer and the keystore readers: a thin layer over
// libgcrypt, so that both builds use the same well-reviewed code. The library
// is initialised on first use (thread-safe); nothing here keeps state between
// calls. Key material arrives and leaves as DER (PKCS#8, SubjectPublicKeyInfo).
#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct gcry_sexp;
struct gcry_md_handle;

namespace apkweld {

namespace crypto {

enum class Hash { Sha1, Sha256, Sha512 };

// Digest size in bytes (20, 32, 64).
std::size_t hashSize(Hash h);

// An incremental digest. finish() returns the digest and starts afresh.
class Hasher {
  public:
    explicit Hasher(Hash h);
    ~Hasher();
    Hasher(const Hasher &) = delete;
    Hasher &operator=(const Hasher &) = delete;

    void update(const void *data, std::size_t size);
    void update(const Bytes &b) { update(b.data(), b.size()); }
    Bytes finish();

  private:
    gcry_md_handle *handle_ = nullptr;
    Hash hash_;
};

Bytes hash(Hash h, const void *data, std::size_t size);
inline Bytes hash(Hash h, const Bytes &b) { return hash(h, b.data(), b.size()); }
// MD5, only for the key of the program-file cipher (encrypt.h); never for
// a signature.
Bytes md5(const void *data, std::size_t size);

Bytes hmac(Hash h, const Bytes &key, const void *data, std::size_t size);

// PBKDF2 (RFC 8018) with HMAC over h; false when the library refuses the
// parameters (no iterations, no salt).
bool pbkdf2(Hash h, const Bytes &password, const Bytes &salt, unsigned long iterations,
            std::size_t length, Bytes &out);

// The key derivation of PKCS#12 (RFC 7292 appendix B). `password` is already
// the BMPString form (bmpPassword). id: 1 key, 2 IV, 3 MAC key.
enum class Pkcs12Purpose : std::uint8_t { Key = 1, Iv = 2, Mac = 3 };
Bytes pkcs12Kdf(Hash h, const Bytes &password, const Bytes &salt, unsigned long iterations,
                Pkcs12Purpose purpose, std::size_t length);
// UTF-8 to big-endian UTF-16 with two zero bytes at the end, as the PKCS#12
// KDF and MAC take passwords. An empty password gives no bytes at all.
Bytes bmpPassword(const std::string &utf8);

// Block ciphers in CBC mode with PKCS#7 padding. RC2-40 is RC2 with a 5-byte
// key and 40 effective key bits, the certificate protection of older PKCS#12.
enum class Cipher { Aes128, Aes192, Aes256, TripleDes, Rc2_40 };
std::size_t cipherKeySize(Cipher c);
std::size_t cipherBlockSize(Cipher c);
// False on a key or IV of the wrong size, a length that is not whole blocks
// or a padding that does not check (the usual sign of a wrong password).
bool cbcDecrypt(Cipher c, const Bytes &key, const Bytes &iv, const Bytes &cipherText,
                Bytes &plain);
bool cbcEncrypt(Cipher c, const Bytes &key, const Bytes &iv, const Bytes &plain,
                Bytes &cipherText);

// Comparison whose time does not depend on where the inputs differ.
bool sameBytes(const Bytes &a, const Bytes &b);

// Fresh random bytes from the library's generator.
void randomBytes(void *out, std::size_t size);

// RSA or EC P-256, from PKCS#8 PrivateKeyInfo DER (unencrypted). Copies share
// the library's key object.
class PrivateKey {
  public:
    enum class Type { Rsa, Ec };

    static bool fromPkcs8(const Bytes &der, PrivateKey &out, std::string &error);
    // A new RSA key (public exponent 65537).
    static bool generateRsa(unsigned bits, PrivateKey &out, std::string &error);

    bool valid() const { return key_ != nullptr; }
    Type type() const { return type_; }
    unsigned bits() const { return bits_; }
    const Bytes &pkcs8() const { return pkcs8_; }
    // The DER SubjectPublicKeyInfo of the matching public key.
    const Bytes &subjectPublicKeyInfo() const { return publicKey_; }
    gcry_sexp *handle() const { return key_.get(); }

  private:
    Type type_ = Type::Rsa;
    unsigned bits_ = 0;
    Bytes pkcs8_;
    Bytes publicKey_;
    std::shared_ptr<gcry_sexp> key_;
};

// RSA: PKCS#1 v1.5 over hash(message), exactly as long as the modulus.
// EC: ECDSA with a deterministic nonce (RFC 6979), DER SEQUENCE { r, s }.
bool sign(const PrivateKey &key, Hash h, const void *message, std::size_t size, Bytes &signature,
          std::string &error);
// subjectPublicKeyInfo: the DER SubjectPublicKeyInfo of a certificate (RSA
// or EC P-256). False for a bad signature and for a key it cannot read.
bool verify(const Bytes &subjectPublicKeyInfo, Hash h, const void *message, std::size_t size,
            const Bytes &signature);

// Object identifiers of the algorithms above.
extern const char *const kOidRsaEncryption;   // 1.2.840.113549.1.1.1
extern const char *const kOidEcPublicKey;     // 1.2.840.10045.2.1
extern const char *const kOidPrime256v1;      // 1.2.840.10045.3.1.7
extern const char *const kOidSha1;            // 1.3.14.3.2.26
extern const char *const kOidSha256;          // 2.16.840.1.101.3.4.2.1
extern const char *const kOidSha512;          // 2.16.840.1.101.3.4.2.3
extern const char *const kOidSha256WithRsa;   // 1.2.840.113549.1.1.11
extern const char *const kOidSha512WithRsa;   // 1.2.840.113549.1.1.13
extern const char *const kOidEcdsaWithSha256; // 1.2.840.10045.4.3.2
extern const char *const kOidEcdsaWithSha512; // 1.2.840.10045.4.3.4

const char *hashOid(Hash h);

} // namespace crypto
} // namespace apkweld
