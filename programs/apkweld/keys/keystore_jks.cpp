// JKS, Java's original keystore:
//
//   u32 magic FEEDFEED, u32 version (1 or 2), u32 entry count, then entries:
//     u32 tag (1 private key, 2 trusted certificate), UTF alias, u64 date,
//     key:  u32 length, EncryptedPrivateKeyInfo, u32 count, certificates
//     cert: one certificate
//     (a certificate: in version 2 a UTF type "X.509", then u32 length, DER)
//   SHA-1 of (password as UTF-16BE, "Mighty Aphrodite", everything before)
//
// A key is protected by Sun's own scheme (OID 1.3.6.1.4.1.42.2.17.1.1):
// salt (20) | key XOR stream | SHA-1(password, key), the stream being
// SHA-1(password, salt), SHA-1(password, that), ...
#include "keys/keystore_formats.h"

#include <cstring>

namespace apkweld {
namespace keystore_detail {

namespace {

// Compared with the dotted OID text of each key's algorithm; a key under any other algorithm is
// refused as Unsupported, not as Damaged.
const char *const kOidJksKeyProtection = "1.3.6.1.4.1.42.2.17.1.1";

// Reads big-endian fields and keeps the first failure with its offset.
class Cursor {
  public:
    // Reads only within [0, end): readJks sets end before the trailing 20-byte digest, so entries
    // can never be parsed out of it. The bytes are held by reference and must outlive the cursor.
    explicit Cursor(const Bytes &b, std::size_t end) : b_(b), end_(end) {}
    bool u32(std::uint32_t &v, const char *what) {
        if (!need(4, what)) return false;
        // Big-endian: the header bytes FE ED FE ED give 0xFEEDFEED.
        v = static_cast<std::uint32_t>(b_[pos_]) << 24 |
            static_cast<std::uint32_t>(b_[pos_ + 1]) << 16 |
            static_cast<std::uint32_t>(b_[pos_ + 2]) << 8 | b_[pos_ + 3];
        pos_ += 4;
        return true;
    }
    bool skip(std::size_t n, const char *what) {
        if (!need(n, what)) return false;
        pos_ += n;
        return true;
    }
    // need() runs before any copy, so a bogus u32 length such as 0xFFFFFFFF fails as a cut-short
    // field instead of allocating or reading past the end.
    bool bytes(std::size_t n, Bytes &out, const char *what) {
        if (!need(n, what)) return false;
        out.assign(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    // Java's writeUTF: u16 length and modified UTF-8.
    bool utf(std::string &out, const char *what) {
        if (!need(2, what)) return false;
        // The length is a u16, so an alias is at most 65535 bytes; the modified UTF-8 is kept as
        // raw bytes, not converted.
        const std::size_t n = static_cast<std::size_t>(b_[pos_] << 8 | b_[pos_ + 1]);
        pos_ += 2;
        if (!need(n, what)) return false;
        out.assign(reinterpret_cast<const char *>(b_.data()) + pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t pos() const { return pos_; }
    const std::string &error() const { return error_; }
    std::size_t errorOffset() const { return errorOffset_; }

  private:
    // pos_ only advances after need() succeeds, so it never passes end_ and end_ - pos_ cannot
    // underflow. Comparing n with that remainder avoids the overflow of pos_ + n. Only the first
    // failure is kept; later failing calls do not overwrite its text or offset.
    bool need(std::size_t n, const char *what) {
        if (n <= end_ - pos_) return true;
        if (error_.empty()) {
            error_ = std::string("the keystore is cut short in ") + what;
            errorOffset_ = pos_;
        }
        return false;
    }
    const Bytes &b_;
    std::size_t end_, pos_ = 0;
    std::string error_;
    std::size_t errorOffset_ = 0;
};

// One private-key entry: protectedKey is the whole EncryptedPrivateKeyInfo DER, offset is its
// place in the file (for error offsets), and chain holds the certificates in the order stored.
struct JksKey {
    std::string alias;
    Bytes protectedKey;
    std::size_t offset = 0;
    std::vector<Bytes> chain;
};

// Fails in two ways that callers tell apart: a certificate type other than X.509 sets error, while
// a cut-short field leaves error empty and the message stays in the cursor.
bool readCertificate(Cursor &c, std::uint32_t version, Bytes &der, std::string &error,
                     std::size_t &offset) {
    if (version == 2) {
        std::string type;
        if (!c.utf(type, "a certificate type")) return false;
        if (type != "X.509") {
            error = "a certificate of the type " + type;
            offset = c.pos();
            return false;
        }
    }
    std::uint32_t length = 0;
    return c.u32(length, "a certificate") && c.bytes(length, der, "a certificate");
}

// Returns an empty (success) result with pkcs8 filled, or a failure whose offsets count from
// key.offset in the file.
KeystoreResult unprotectKey(const JksKey &key, const Bytes &password, Bytes &pkcs8) {
    der::Reader top(key.protectedKey.data(), key.protectedKey.size(), key.offset);
    der::Element info, algorithm, algorithmOid, data;
    if (!top.expect(der::kSequence, info))
        return failure(KeystoreError::Damaged, "the key of " + key.alias + ": " + top.error(),
                       top.errorOffset());
    der::Reader in(info);
    if (!in.expect(der::kSequence, algorithm) || !in.expect(der::kOctetString, data))
        return failure(KeystoreError::Damaged, "the key of " + key.alias + ": " + in.error(),
                       in.errorOffset());
    der::Reader alg(algorithm);
    if (!alg.expect(der::kOid, algorithmOid))
        return failure(KeystoreError::Damaged, "the key of " + key.alias + ": " + alg.error(),
                       alg.errorOffset());
    const std::string name = der::oidText(algorithmOid);
    if (name != kOidJksKeyProtection)
        return failure(KeystoreError::Unsupported,
                       "the key of " + key.alias + " is protected by the algorithm " + name,
                       algorithmOid.offset);
    const std::size_t n = data.length;
    // 41 is the smallest useful size: 20 bytes of salt, 20 of check digest and at least one byte
    // of key.
    if (n < 41)
        return failure(KeystoreError::Damaged, "the key of " + key.alias + " is too short",
                       data.offset);
    const std::uint8_t *salt = data.content, *sealed = data.content + 20,
                       *check = data.content + n - 20;
    const std::size_t keySize = n - 40;
    pkcs8.assign(keySize, 0);
    crypto::Hasher sha1(crypto::Hash::Sha1);
    Bytes stream(salt, salt + 20);
    // Each 20-byte block of the stream is SHA-1(password, previous block), starting from the salt.
    // For n = 85, keySize is 45: blocks at 0, 20 and 40, the last one used for only 5 bytes.
    for (std::size_t at = 0; at < keySize; at += 20) {
        sha1.update(password);
        sha1.update(stream);
        stream = sha1.finish();
        for (std::size_t i = 0; i < 20 && at + i < keySize; ++i)
            pkcs8[at + i] = static_cast<std::uint8_t>(sealed[at + i] ^ stream[i]);
    }
    sha1.update(password);
    sha1.update(pkcs8);
    // The only proof of the key password: SHA-1 over the password and the decrypted key must equal
    // the last 20 bytes.
    if (!crypto::sameBytes(sha1.finish(), Bytes(check, check + 20)))
        return failure(KeystoreError::WrongPassword,
                       "the key of " + key.alias + " does not open with this password");
    return {};
}

} // namespace

KeystoreResult readJks(const Bytes &file, const std::string &password, const std::string &alias,
                       SigningIdentity &out) {
    // 12 bytes of header (magic, version, count) plus the 20-byte digest.
    if (file.size() < 12 + 20) return failure(KeystoreError::Damaged, "the keystore is too short");
    Cursor c(file, file.size() - 20);
    std::uint32_t magic = 0, version = 0, count = 0;
    c.u32(magic, "the header");
    c.u32(version, "the header");
    if (version != 1 && version != 2)
        return failure(KeystoreError::Unsupported,
                       "a JKS keystore of version " + std::to_string(version), 4);
    c.u32(count, "the header");
    std::vector<JksKey> keys;
    std::vector<std::string> certificateAliases;
    // count comes from the file, but each entry consumes at least 14 bytes, so a huge count ends
    // in a cut-short failure, not a long loop.
    for (std::uint32_t e = 0; e < count; ++e) {
        const std::size_t entryOffset = c.pos();
        std::uint32_t tag = 0;
        std::string entryAlias;
        if (!c.u32(tag, "an entry") || !c.utf(entryAlias, "an alias") || !c.skip(8, "a date"))
            return failure(KeystoreError::Damaged, c.error(), c.errorOffset());
        std::string error;
        std::size_t errorOffset = 0;
        if (tag == 1) {
            JksKey key;
            key.alias = entryAlias;
            std::uint32_t length = 0, certificates = 0;
            // A break leaves the loop with the cursor's error set, which the check after the loop
            // reports as Damaged.
            if (!c.u32(length, "a key")) break;
            key.offset = c.pos();
            if (!c.bytes(length, key.protectedKey, "a key") ||
                !c.u32(certificates, "a certificate chain"))
                break;
            for (std::uint32_t i = 0; i < certificates; ++i) {
                Bytes der;
                if (!readCertificate(c, version, der, error, errorOffset)) break;
                key.chain.push_back(std::move(der));
            }
            // A shorter chain means readCertificate failed: an unsupported certificate type is
            // reported here, a cut-short field after the loop.
            if (key.chain.size() != certificates) {
                if (!error.empty()) return failure(KeystoreError::Unsupported, error, errorOffset);
                break;
            }
            keys.push_back(std::move(key));
        } else if (tag == 2) {
            // Only the alias of a trusted certificate is kept, so that chooseKey can tell a
            // certificate alias from an unknown name; its bytes are discarded.
            certificateAliases.push_back(entryAlias);
            Bytes der;
            if (!readCertificate(c, version, der, error, errorOffset)) {
                if (!error.empty()) return failure(KeystoreError::Unsupported, error, errorOffset);
                break;
            }
        } else {
            return failure(KeystoreError::Damaged,
                           "an entry of the unknown kind " + std::to_string(tag), entryOffset);
        }
    }
    if (!c.error().empty()) return failure(KeystoreError::Damaged, c.error(), c.errorOffset());
    // The entries must end exactly where the digest begins.
    if (c.pos() != file.size() - 20)
        return failure(KeystoreError::Damaged, "bytes after the last entry", c.pos());

    // The password is proven by the digest over the whole store.
    const Bytes passwordBytes = utf16Password(password);
    crypto::Hasher sha1(crypto::Hash::Sha1);
    sha1.update(passwordBytes);
    sha1.update("Mighty Aphrodite", 16);
    sha1.update(file.data(), file.size() - 20);
    if (!crypto::sameBytes(sha1.finish(), Bytes(file.end() - 20, file.end())))
        return failure(KeystoreError::WrongPassword,
                       "the keystore's integrity check fails with this password (or the file "
                       "was changed)");

    // aliases follows the order of keys, so the index chooseKey returns indexes keys directly.
    std::vector<std::string> aliases;
    for (const auto &k : keys) aliases.push_back(k.alias);
    std::size_t index = 0;
    KeystoreResult chosen;
    if (!chooseKey(aliases, certificateAliases, alias, index, chosen)) return chosen;
    Bytes pkcs8;
    KeystoreResult opened = unprotectKey(keys[index], passwordBytes, pkcs8);
    if (!opened) return opened;
    // true: the key's check digest has just proven the password.
    return makeIdentity(pkcs8, keys[index].chain, true, out);
}

} // namespace keystore_detail
} // namespace apkweld
