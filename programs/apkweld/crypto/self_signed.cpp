/*
 * Builds an X.509 version 3 certificate whose issuer and subject are the same Name, signs its
 * to-be-signed part with SHA-256, and parses the result with parseCertificate. The caller thus
 * gets the fields a certificate read from a file has. subjectKeyIdentifier supplies the one
 * extension.
 */
#include "crypto/self_signed.h"

#include "crypto/der.h"

#include <ctime>

namespace apkweld {

namespace {

// RFC 5280 4.2.1.2, method 1: SHA-1 of the public key's BIT STRING.
bool subjectKeyIdentifier(const Bytes &spki, Bytes &id) {
    // Hashes only the BIT STRING's content, without its header or unused-bits byte.
    der::Reader top(spki);
    der::Element info, algorithm, bits;
    if (!top.expect(der::kSequence, info)) return false;
    der::Reader r(info);
    if (!r.expect(der::kSequence, algorithm) || !r.expect(der::kBitString, bits)) return false;
    Bytes key;
    if (!der::bitStringBytes(bits, key)) return false;
    id = crypto::hash(crypto::Hash::Sha1, key);
    return true;
}

} // namespace

bool makeSelfSignedCertificateForName(const crypto::PrivateKey &key, const Bytes &name, int days,
                                      Certificate &out, std::string &error) {
    if (!key.valid()) {
        error = "no key for the certificate";
        return false;
    }
    Bytes keyId;
    if (!subjectKeyIdentifier(key.subjectPublicKeyInfo(), keyId)) {
        error = "the key's public part cannot be read";
        return false;
    }
    const bool rsa = key.type() == crypto::PrivateKey::Type::Rsa;
    // RFC 5280: positive, at most 20 bytes.
    Bytes serial(16);
    crypto::randomBytes(serial.data(), serial.size());
    // Clearing the top bit keeps the INTEGER positive, and setting the next keeps the first byte
    // non-zero, so der::integer keeps all 16 bytes: 0x05 becomes 0x45, 0xd3 becomes 0x53.
    serial[0] = static_cast<std::uint8_t>((serial[0] & 0x7f) | 0x40);
    const Bytes algorithm =
        rsa ? der::sequence({der::oid(crypto::kOidSha256WithRsa), der::null()})
            : der::sequence({der::oid(crypto::kOidEcdsaWithSha256)});
    const std::time_t now = std::time(nullptr);
    const Bytes validity = der::sequence(
        {der::certificateTime(now),
         der::certificateTime(now + static_cast<std::time_t>(days) * 24 * 60 * 60)});
    const Bytes extensions = der::explicitContext(
        3, der::sequence({der::sequence(
               {der::oid("2.5.29.14"), der::octetString(der::octetString(keyId))})}));
    const Bytes tbs = der::sequence({der::explicitContext(0, der::integer(2)),
                                     der::integer(serial), algorithm, name, validity, name,
                                     key.subjectPublicKeyInfo(), extensions});
    Bytes signature;
    if (!crypto::sign(key, crypto::Hash::Sha256, tbs.data(), tbs.size(), signature, error))
        return false;
    const Bytes der = der::sequence({tbs, algorithm, der::bitString(signature)});
    return parseCertificate(der, out, error);
}

} // namespace apkweld
