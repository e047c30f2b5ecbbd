/*
 * Writes a private key and its certificate chain as one password-protected PKCS#12 store. The
 * chain's certificate bags are gathered into one sequence, encrypted by pbes2Encrypt and wrapped
 * as EncryptedData. The key's PKCS#8 form is encrypted separately into a shrouded key bag inside a
 * plain Data ContentInfo. Both parts form the authSafe, which an HMAC-SHA-256 keyed by the PKCS#12
 * KDF protects. The same alias and local key id attributes on the first certificate and on the key
 * bag tie the two together.
 */
#include "keys/pkcs12_write.h"

#include "crypto/der.h"

#include <chrono>

namespace apkweld {

namespace {

const char *const kOidData = "1.2.840.113549.1.7.1";
const char *const kOidEncryptedData = "1.2.840.113549.1.7.6";
const char *const kOidShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
const char *const kOidCertBag = "1.2.840.113549.1.12.10.1.3";
const char *const kOidX509Certificate = "1.2.840.113549.1.9.22.1";
const char *const kOidFriendlyName = "1.2.840.113549.1.9.20";
const char *const kOidLocalKeyId = "1.2.840.113549.1.9.21";
const char *const kOidPbes2 = "1.2.840.113549.1.5.13";
const char *const kOidPbkdf2 = "1.2.840.113549.1.5.12";
const char *const kOidHmacSha256 = "1.2.840.113549.2.9";
const char *const kOidAes256Cbc = "2.16.840.1.101.3.4.1.42";

// Gives a new buffer of n bytes filled by crypto::randomBytes, so each salt and IV is fresh on
// every call.
Bytes random(std::size_t n) {
    Bytes b(n);
    crypto::randomBytes(b.data(), b.size());
    return b;
}

// PBES2 encryption of `plain`: the AlgorithmIdentifier and the cipher text.
bool pbes2Encrypt(const std::string &password, const Bytes &plain, Bytes &algorithm,
                  Bytes &sealed) {
    // The 16-byte IV matches the AES block size and the key is 32 bytes for AES-256. Each call
    // draws its own salt and IV, so the certificate part and the key part never share them.
    const Bytes salt = random(20), iv = random(16);
    Bytes key;
    // PBKDF2 takes the password's raw bytes, while the MAC key below takes its BMP form.
    if (!crypto::pbkdf2(crypto::Hash::Sha256, Bytes(password.begin(), password.end()), salt,
                        kPkcs12Iterations, 32, key))
        return false;
    if (!crypto::cbcEncrypt(crypto::Cipher::Aes256, key, iv, plain, sealed)) return false;
    // Records the salt, the round count, the key length 32 and the PRF so a reader can derive the
    // same key; these must match the arguments given to pbkdf2 above.
    const Bytes kdf = der::sequence(
        {der::oid(kOidPbkdf2),
         der::sequence({der::octetString(salt),
                        der::integer(static_cast<long long>(kPkcs12Iterations)),
                        der::integer(32),
                        der::sequence({der::oid(kOidHmacSha256), der::null()})})});
    const Bytes scheme = der::sequence({der::oid(kOidAes256Cbc), der::octetString(iv)});
    algorithm = der::sequence({der::oid(kOidPbes2), der::sequence({kdf, scheme})});
    return true;
}

Bytes bagAttributes(const std::string &alias, const Bytes &localKeyId) {
    Bytes bmp = crypto::bmpPassword(alias); // UTF-16BE with two zero bytes
    // Drops the two trailing zero bytes the comment mentions: an alias "ab" gives 6 bytes, of
    // which 4 are kept. The size check leaves shorter output as it is.
    if (bmp.size() >= 2) bmp.resize(bmp.size() - 2);
    // One SET holds both attributes, the alias as friendly name and the shared local key id.
    return der::set(
        {der::sequence({der::oid(kOidFriendlyName), der::set({der::tlv(der::kBmpString, bmp)})}),
         der::sequence({der::oid(kOidLocalKeyId), der::set({der::octetString(localKeyId)})})});
}

// Wraps content as a Data ContentInfo with the octet string under explicit [0]; used for the key
// part and for the whole authSafe.
Bytes contentInfoData(const Bytes &content) {
    return der::sequence({der::oid(kOidData), der::explicitContext(0, der::octetString(content))});
}

} // namespace

bool writePkcs12(const crypto::PrivateKey &key, const std::vector<Certificate> &chain,
                 const std::string &alias, const std::string &password, Bytes &out,
                 std::string &error) {
    // An empty chain is refused because chain[0] carries the key's attributes below.
    if (!key.valid() || chain.empty()) {
        error = "no key or certificate to store";
        return false;
    }
    // keytool's local key id: the time of the entry, as text.
    const long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // A clock reading of 42 ms gives the id text "Time 42".
    const std::string stamp = "Time " + std::to_string(millis);
    const Bytes localKeyId(stamp.begin(), stamp.end());

    // The certificates: the key's own carries the alias and the key's id.
    std::vector<Bytes> certBags;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        std::vector<Bytes> bag = {
            der::oid(kOidCertBag),
            der::explicitContext(
                0, der::sequence({der::oid(kOidX509Certificate),
                                  der::explicitContext(0, der::octetString(chain[i].der))}))};
        // Only the first certificate, the key's own, gets attributes, with the same local key id
        // as the key bag.
        if (i == 0) bag.push_back(bagAttributes(alias, localKeyId));
        certBags.push_back(der::sequence(bag));
    }
    Bytes certAlgorithm, certSealed;
    if (!pbes2Encrypt(password, der::sequence(certBags), certAlgorithm, certSealed)) {
        error = "the certificates cannot be encrypted";
        return false;
    }
    // Version 0, then the content type, the PBES2 algorithm and the cipher text under implicit
    // [0].
    const Bytes encryptedData = der::sequence(
        {der::integer(0),
         der::sequence({der::oid(kOidData), certAlgorithm,
                        der::implicitContext(0, certSealed, false)})});
    const Bytes certInfo =
        der::sequence({der::oid(kOidEncryptedData), der::explicitContext(0, encryptedData)});

    Bytes keyAlgorithm, keySealed;
    // The key bag holds the encrypted PKCS#8 itself, so its outer ContentInfo is left plain.
    if (!pbes2Encrypt(password, key.pkcs8(), keyAlgorithm, keySealed)) {
        error = "the key cannot be encrypted";
        return false;
    }
    const Bytes keyBag = der::sequence(
        {der::oid(kOidShroudedKeyBag),
         der::explicitContext(0, der::sequence({keyAlgorithm, der::octetString(keySealed)})),
         bagAttributes(alias, localKeyId)});
    const Bytes keyInfo = contentInfoData(der::sequence({keyBag}));

    // The MAC covers exactly these bytes, certificates first, then the key.
    const Bytes authSafe = der::sequence({certInfo, keyInfo});
    const Bytes macSalt = random(20);
    // Derived with the PKCS#12 KDF for the MAC purpose over the BMP password with a salt of its
    // own, apart from the PBKDF2 keys.
    const Bytes macKey = crypto::pkcs12Kdf(crypto::Hash::Sha256, crypto::bmpPassword(password),
                                           macSalt, kPkcs12Iterations,
                                           crypto::Pkcs12Purpose::Mac, 32);
    const Bytes mac = crypto::hmac(crypto::Hash::Sha256, macKey, authSafe.data(), authSafe.size());
    // A DigestInfo of SHA-256 and the MAC, then the salt and the round count a reader needs to
    // recompute it.
    const Bytes macData = der::sequence(
        {der::sequence({der::sequence({der::oid(crypto::kOidSha256), der::null()}),
                        der::octetString(mac)}),
         der::octetString(macSalt), der::integer(static_cast<long long>(kPkcs12Iterations))});
    // Version 3, the authSafe as Data, then the MAC data.
    out = der::sequence({der::integer(3), contentInfoData(authSafe), macData});
    return true;
}

} // namespace apkweld
