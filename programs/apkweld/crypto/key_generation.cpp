#include "crypto/key_generation.h"

#include "crypto/der.h"

namespace apkweld {
namespace crypto {

namespace {

// The order n of P-256's base point: the secret d must lie in [1, n - 1].
const std::uint8_t kP256Order[32] = {
    0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0xbc, 0xe6, 0xfa, 0xad, 0xa7, 0x17, 0x9e, 0x84, 0xf3, 0xb9, 0xca, 0xc2, 0xfc, 0x63, 0x25, 0x51};

bool inP256Range(const Bytes &d) {
    bool zero = true;
    for (std::uint8_t b : d) zero = zero && b == 0;
    if (zero) return false;
    for (std::size_t i = 0; i < d.size(); ++i)
        if (d[i] != kP256Order[i]) return d[i] < kP256Order[i];
    return false; // d == n
}

Bytes ecPkcs8(const Bytes &d, const Bytes *point) {
    std::vector<Bytes> ecKey = {der::integer(1), der::octetString(d)};
    if (point) ecKey.push_back(der::explicitContext(1, der::bitString(*point)));
    return der::sequence({der::integer(0),
                          der::sequence({der::oid(kOidEcPublicKey), der::oid(kOidPrime256v1)}),
                          der::octetString(der::sequence(ecKey))});
}

// The public point of a SubjectPublicKeyInfo (the content of its BIT STRING).
bool publicPoint(const Bytes &spki, Bytes &point) {
    der::Reader top(spki);
    der::Element info, algorithm, bits;
    if (!top.expect(der::kSequence, info)) return false;
    der::Reader r(info);
    return r.expect(der::kSequence, algorithm) && r.expect(der::kBitString, bits) &&
           der::bitStringBytes(bits, point);
}

bool generateEcP256(PrivateKey &out, std::string &error) {
    // Rejection sampling: a random 256-bit value is at or above n with a
    // chance of about 2^-32, so the loop ends at once.
    Bytes d(32);
    do {
        randomBytes(d.data(), d.size());
    } while (!inP256Range(d));
    PrivateKey bare;
    if (!PrivateKey::fromPkcs8(ecPkcs8(d, nullptr), bare, error)) return false;
    // Written with its public key, as keytool and openssl write EC keys.
    Bytes point;
    if (!publicPoint(bare.subjectPublicKeyInfo(), point)) {
        error = "no EC key can be made";
        return false;
    }
    return PrivateKey::fromPkcs8(ecPkcs8(d, &point), out, error);
}

} // namespace

bool keyKindFromName(const std::string &name, KeyKind &out) {
    if (name == "rsa2048") out = KeyKind::Rsa2048;
    else if (name == "rsa3072") out = KeyKind::Rsa3072;
    else if (name == "ec-p256") out = KeyKind::EcP256;
    else return false;
    return true;
}

bool generateKey(KeyKind kind, PrivateKey &out, std::string &error) {
    switch (kind) {
    case KeyKind::Rsa2048:
        return PrivateKey::generateRsa(2048, out, error);
    case KeyKind::Rsa3072:
        return PrivateKey::generateRsa(3072, out, error);
    case KeyKind::EcP256:
        return generateEcP256(out, error);
    }
    return false;
}

} // namespace crypto
} // namespace apkweld
