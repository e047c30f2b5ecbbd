/*
 * Wraps libgcrypt for the hashes, ciphers, key derivations, keys and signatures the program needs,
 * converting between DER structures and the library's S-expressions and MPIs. Functions that call
 * into the library first call ready, so the library is initialised once before its first use.
 * Private keys are read from PKCS#8 into an S-expression held behind a shared pointer; a generated
 * RSA key is encoded as PKCS#8 and read back through the same path. sign hashes the message and
 * has the library sign the digest; verify rebuilds a public key from a SubjectPublicKeyInfo and
 * checks a signature in the same two forms that sign produces.
 */
#include "crypto/crypto.h"

#include "crypto/der.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace apkweld {
namespace crypto {

// Dotted object identifiers, compared with der::oidText results and encoded by der::oid.
const char *const kOidRsaEncryption = "1.2.840.113549.1.1.1";
const char *const kOidEcPublicKey = "1.2.840.10045.2.1";
const char *const kOidPrime256v1 = "1.2.840.10045.3.1.7";
const char *const kOidSha1 = "1.3.14.3.2.26";
const char *const kOidSha256 = "2.16.840.1.101.3.4.2.1";
const char *const kOidSha512 = "2.16.840.1.101.3.4.2.3";
const char *const kOidSha256WithRsa = "1.2.840.113549.1.1.11";
const char *const kOidSha512WithRsa = "1.2.840.113549.1.1.13";
const char *const kOidEcdsaWithSha256 = "1.2.840.10045.4.3.2";
const char *const kOidEcdsaWithSha512 = "1.2.840.10045.4.3.4";

namespace {

// The library's notes (on Windows its random gatherer asks for "diskperf -y")
// would land in the builder's output, which the wizard reads line by line;
// only its errors reach standard error.
void libraryLog(void *, int level, const char *format, va_list args) {
    if (level >= GCRY_LOG_ERROR) std::vfprintf(stderr, format, args);
}

// The library wants one initialisation before any other call; a function-local
// static makes it happen once even when threads race to the first use.
void ready() {
    static const bool done = [] {
        gcry_set_log_handler(libraryLog, nullptr);
        gcry_check_version(nullptr);
        // Keys live in ordinary memory: locked pages need privileges the
        // builder does not have, and the library would warn on every start.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

// An out-of-range value falls back to SHA-256, as in mdName.
int mdAlgo(Hash h) {
    switch (h) {
    case Hash::Sha1:
        return GCRY_MD_SHA1;
    case Hash::Sha256:
        return GCRY_MD_SHA256;
    case Hash::Sha512:
        return GCRY_MD_SHA512;
    }
    return GCRY_MD_SHA256;
}

// Names as the library's "(hash %s ...)" S-expressions take them; each case matches mdAlgo's.
const char *mdName(Hash h) {
    switch (h) {
    case Hash::Sha1:
        return "sha1";
    case Hash::Sha256:
        return "sha256";
    case Hash::Sha512:
        return "sha512";
    }
    return "sha256";
}

// The hash's input block size in bytes, v in the PKCS#12 derivation: 128 for SHA-512, 64 for SHA-1
// and SHA-256.
std::size_t mdBlockSize(Hash h) { return h == Hash::Sha512 ? 128 : 64; }

std::string libraryError(const char *what, gcry_error_t e) {
    return std::string(what) + ": " + gcry_strerror(e);
}

//--- owners of the library's objects ----------------------------------------

struct SexpDeleter {
    // Releases the S-expression when its owning unique_ptr goes, so early returns leak nothing.
    void operator()(gcry_sexp_t s) const { gcry_sexp_release(s); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpDeleter>;

struct MpiDeleter {
    void operator()(gcry_mpi_t m) const { gcry_mpi_release(m); }
};
using Mpi = std::unique_ptr<gcry_mpi, MpiDeleter>;

// An empty input is scanned as one zero byte, so it gives the number zero; null comes back when
// the library refuses the bytes.
Mpi mpiFrom(const Bytes &bigEndian) {
    gcry_mpi_t m = nullptr;
    const unsigned char zero = 0;
    const void *data = bigEndian.empty() ? static_cast<const void *>(&zero) : bigEndian.data();
    const std::size_t size = bigEndian.empty() ? 1 : bigEndian.size();
    if (gcry_mpi_scan(&m, GCRYMPI_FMT_USG, data, size, nullptr)) return nullptr;
    return Mpi(m);
}

// Unsigned big-endian, left-padded with zeros to `width` when given.
Bytes mpiBytes(gcry_mpi_t m, std::size_t width = 0) {
    unsigned char *buffer = nullptr;
    std::size_t size = 0;
    if (gcry_mpi_aprint(GCRYMPI_FMT_USG, &buffer, &size, m)) return {};
    Bytes out(buffer, buffer + size);
    gcry_free(buffer);
    // The library prints zero as one zero byte.
    if (out.size() == 1 && out[0] == 0) out.clear();
    // For example a 2048-bit RSA signature whose value begins with a zero byte prints as 255 bytes
    // and is padded back to 256.
    if (out.size() < width) out.insert(out.begin(), width - out.size(), 0);
    return out;
}

// The MPI named `token` of an S-expression, unsigned.
Mpi sexpMpi(gcry_sexp_t s, const char *token) {
    // The found list is (token value), so element 1 is the value, read as an unsigned number.
    Sexp part(gcry_sexp_find_token(s, token, 0));
    if (!part) return nullptr;
    return Mpi(gcry_sexp_nth_mpi(part.get(), 1, GCRYMPI_FMT_USG));
}

//--- public keys ---------------------------------------------------------------

Bytes rsaPublicKeyInfo(const Bytes &n, const Bytes &e) {
    // rsaEncryption with NULL parameters, and a bit string holding the PKCS#1 sequence of modulus
    // and public exponent.
    return der::sequence({der::sequence({der::oid(kOidRsaEncryption), der::null()}),
                          der::bitString(der::sequence({der::integer(n), der::integer(e)}))});
}

Bytes ecPublicKeyInfo(const Bytes &point) {
    // For EC the parameters are the curve's OID, and the bit string holds the encoded point
    // unchanged.
    return der::sequence({der::sequence({der::oid(kOidEcPublicKey), der::oid(kOidPrime256v1)}),
                          der::bitString(point)});
}

// A public key of the library from a SubjectPublicKeyInfo.
Sexp publicKeyFrom(const Bytes &spki, PrivateKey::Type &type) {
    der::Reader top(spki);
    der::Element info, algorithm, algorithmOid, keyBits;
    // Each expect reads the next element and checks its tag; any mismatch returns null, which
    // verify takes as a failed check.
    if (!top.expect(der::kSequence, info)) return nullptr;
    der::Reader in(info);
    if (!in.expect(der::kSequence, algorithm) || !in.expect(der::kBitString, keyBits))
        return nullptr;
    der::Reader alg(algorithm);
    if (!alg.expect(der::kOid, algorithmOid)) return nullptr;
    const std::string name = der::oidText(algorithmOid);
    Bytes key;
    if (!der::bitStringBytes(keyBits, key)) return nullptr;
    gcry_sexp_t s = nullptr;
    if (name == kOidRsaEncryption) {
        der::Reader keyReader(key);
        der::Element seq, n, e;
        if (!keyReader.expect(der::kSequence, seq)) return nullptr;
        der::Reader fields(seq);
        Bytes nb, eb;
        if (!fields.expect(der::kInteger, n) || !fields.expect(der::kInteger, e) ||
            !der::unsignedInteger(n, nb) || !der::unsignedInteger(e, eb))
            return nullptr;
        Mpi nm = mpiFrom(nb), em = mpiFrom(eb);
        if (!nm || !em ||
            gcry_sexp_build(&s, nullptr, "(public-key (rsa (n %m) (e %m)))", nm.get(), em.get()))
            return nullptr;
        type = PrivateKey::Type::Rsa;
        return Sexp(s);
    }
    if (name == kOidEcPublicKey) {
        der::Element curve;
        if (!alg.expect(der::kOid, curve) || der::oidText(curve) != kOidPrime256v1) return nullptr;
        // Only an uncompressed point is taken: the byte 4 followed by 32-byte x and y, 65 bytes in
        // all.
        if (key.size() != 65 || key[0] != 4) return nullptr;
        if (gcry_sexp_build(&s, nullptr, "(public-key (ecc (curve \"NIST P-256\") (q %b)))",
                            static_cast<int>(key.size()), key.data()))
            return nullptr;
        type = PrivateKey::Type::Ec;
        return Sexp(s);
    }
    return nullptr;
}

//--- private keys --------------------------------------------------------------

struct RsaParts {
    Bytes n, e, d, p, q;
};

// Reads a PKCS#1 RSAPrivateKey: version 0, then modulus, public exponent, private exponent and the
// two primes, in that order.
bool readRsaPrivateKey(const Bytes &der, RsaParts &k, std::string &error) {
    der::Reader top(der);
    der::Element seq;
    if (!top.expect(der::kSequence, seq)) {
        error = "the RSA key is damaged (" + top.error() + ")";
        return false;
    }
    der::Reader r(seq);
    der::Element version, field;
    long long v = 0;
    if (!r.expect(der::kInteger, version) || !der::smallInteger(version, v) || v != 0) {
        error = "the RSA key has a version this program does not read";
        return false;
    }
    Bytes *parts[] = {&k.n, &k.e, &k.d, &k.p, &k.q};
    for (Bytes *part : parts) {
        if (!r.expect(der::kInteger, field) || !der::unsignedInteger(field, *part)) {
            error = "the RSA key is damaged";
            return false;
        }
    }
    // exponent1, exponent2 and coefficient follow; the library's own CRT
    // values are computed below from p and q.
    return true;
}

bool rsaKeyFrom(const RsaParts &k, Sexp &key, std::string &error) {
    Mpi n = mpiFrom(k.n), e = mpiFrom(k.e), d = mpiFrom(k.d), p = mpiFrom(k.p), q = mpiFrom(k.q);
    if (!n || !e || !d || !p || !q) {
        error = "the RSA key cannot be read";
        return false;
    }
    // The library wants p < q and u = p^-1 mod q.
    if (gcry_mpi_cmp(p.get(), q.get()) > 0) std::swap(p, q);
    Mpi u(gcry_mpi_new(0));
    // gcry_mpi_invm returns 0 when p has no inverse modulo q, which happens only if the primes
    // share a factor.
    if (!gcry_mpi_invm(u.get(), p.get(), q.get())) {
        error = "the RSA key is damaged (its primes do not fit)";
        return false;
    }
    gcry_sexp_t s = nullptr;
    gcry_error_t err = gcry_sexp_build(
        &s, nullptr, "(private-key (rsa (n %m) (e %m) (d %m) (p %m) (q %m) (u %m)))", n.get(),
        e.get(), d.get(), p.get(), q.get(), u.get());
    if (err) {
        error = libraryError("the RSA key cannot be read", err);
        return false;
    }
    // key owns the S-expression before the test, so it is released even when the test fails.
    key.reset(s);
    if (gcry_pk_testkey(s)) {
        error = "the RSA key is damaged (it does not check)";
        return false;
    }
    return true;
}

// The public point of a P-256 key, computed from d when the key leaves it out.
bool ecPublicPoint(gcry_sexp_t key, Bytes &point) {
    gcry_ctx_t ctx = nullptr;
    // The context takes the curve and d from the key, and the library derives q from them when the
    // key has none.
    if (gcry_mpi_ec_new(&ctx, key, nullptr)) return false;
    gcry_mpi_t q = gcry_mpi_ec_get_mpi("q", ctx, 1);
    bool ok = false;
    if (q) {
        unsigned int bits = 0;
        const unsigned char *raw =
            static_cast<const unsigned char *>(gcry_mpi_get_opaque(q, &bits));
        // The point may come back as opaque bytes or as a number; either way it must end as the
        // 65-byte uncompressed form.
        if (gcry_mpi_get_flag(q, GCRYMPI_FLAG_OPAQUE) && raw) {
            point.assign(raw, raw + (bits + 7) / 8);
        } else {
            point = mpiBytes(q);
        }
        ok = point.size() == 65 && point[0] == 4;
        gcry_mpi_release(q);
    }
    gcry_ctx_release(ctx);
    return ok;
}

bool readEcPrivateKey(const Bytes &der, Bytes &d, Bytes &point, std::string &error) {
    der::Reader top(der);
    der::Element seq, version, secret;
    if (!top.expect(der::kSequence, seq)) {
        error = "the EC key is damaged (" + top.error() + ")";
        return false;
    }
    der::Reader r(seq);
    long long v = 0;
    // ECPrivateKey must be version 1 with a private key of 1 to 32 bytes.
    if (!r.expect(der::kInteger, version) || !der::smallInteger(version, v) || v != 1 ||
        !r.expect(der::kOctetString, secret) || secret.length == 0 || secret.length > 32) {
        error = "the EC key is damaged";
        return false;
    }
    d = secret.bytes();
    // The [0] parameters and [1] public key are optional and explicitly tagged; present parameters
    // must name P-256.
    if (r.nextIs(der::contextTag(0, true))) {
        der::Element params, curve;
        r.next(params);
        der::Reader pr(params);
        if (!pr.expect(der::kOid, curve) || der::oidText(curve) != kOidPrime256v1) {
            error = "the EC key is not on the curve P-256";
            return false;
        }
    }
    // An empty point tells fromPkcs8 that the key stored none.
    point.clear();
    if (r.nextIs(der::contextTag(1, true))) {
        der::Element wrapper, bits;
        r.next(wrapper);
        der::Reader pr(wrapper);
        if (!pr.expect(der::kBitString, bits) || !der::bitStringBytes(bits, point)) {
            error = "the EC key is damaged (its public key)";
            return false;
        }
    }
    return true;
}

} // namespace

//--- hashes --------------------------------------------------------------------

std::size_t hashSize(Hash h) { return h == Hash::Sha1 ? 20 : h == Hash::Sha256 ? 32 : 64; }

const char *hashOid(Hash h) {
    return h == Hash::Sha1 ? kOidSha1 : h == Hash::Sha256 ? kOidSha256 : kOidSha512;
}

Hasher::Hasher(Hash h) : hash_(h) {
    ready();
    gcry_md_open(&handle_, mdAlgo(h), 0);
}

Hasher::~Hasher() { gcry_md_close(handle_); }

void Hasher::update(const void *data, std::size_t size) {
    if (size) gcry_md_write(handle_, data, size);
}

// finish also resets the handle, so one Hasher can hash several messages in turn, as pkcs12Kdf
// does for each iteration.
Bytes Hasher::finish() {
    const unsigned char *digest = gcry_md_read(handle_, mdAlgo(hash_));
    Bytes out(digest, digest + hashSize(hash_));
    gcry_md_reset(handle_);
    return out;
}

Bytes hash(Hash h, const void *data, std::size_t size) {
    ready();
    Bytes out(hashSize(h));
    // A zero-length input still gets a non-null pointer, giving the hash of the empty message.
    gcry_md_hash_buffer(mdAlgo(h), out.data(), size ? data : "", size);
    return out;
}

Bytes md5(const void *data, std::size_t size) {
    ready();
    Bytes out(16);
    gcry_md_hash_buffer(GCRY_MD_MD5, out.data(), size ? data : "", size);
    return out;
}

Bytes hmac(Hash h, const Bytes &key, const void *data, std::size_t size) {
    ready();
    gcry_md_hd_t md = nullptr;
    if (gcry_md_open(&md, mdAlgo(h), GCRY_MD_FLAG_HMAC)) return {};
    // The library refuses an empty HMAC key; HMAC pads any key with zeros to
    // the block size, so one zero byte is the same key.
    const std::uint8_t zero = 0;
    gcry_md_setkey(md, key.empty() ? &zero : key.data(), key.empty() ? 1 : key.size());
    if (size) gcry_md_write(md, data, size);
    const unsigned char *digest = gcry_md_read(md, mdAlgo(h));
    Bytes out(digest, digest + hashSize(h));
    gcry_md_close(md);
    return out;
}

bool pbkdf2(Hash h, const Bytes &password, const Bytes &salt, unsigned long iterations,
            std::size_t length, Bytes &out) {
    ready();
    // Zero iterations, an empty salt or a zero length return false before the library is called.
    if (!iterations || salt.empty() || !length) return false;
    out.assign(length, 0);
    const std::uint8_t zero = 0;
    // An empty password is passed as a pointer to a zero byte with size 0, so the library never
    // sees a null pointer.
    return !gcry_kdf_derive(password.empty() ? &zero : password.data(), password.size(),
                            GCRY_KDF_PBKDF2, mdAlgo(h), salt.data(), salt.size(), iterations,
                            length, out.data());
}

// Encodes a password as PKCS#12 wants it: UTF-16 big-endian ending in two zero bytes. An empty
// password gives no bytes at all, not even the terminator.
Bytes bmpPassword(const std::string &utf8) {
    Bytes out;
    if (utf8.empty()) return out;
    std::size_t i = 0;
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u >> 8));
        out.push_back(static_cast<std::uint8_t>(u));
    };
    while (i < utf8.size()) {
        const std::uint8_t b = static_cast<std::uint8_t>(utf8[i]);
        std::uint32_t c = b;
        int more = 0;
        // The lead byte sets how many continuation bytes follow; a byte below 0xc0 is taken as a
        // code point by itself. For "é" (c3 a9): c = 0x03, then (0x03 << 6) | 0x29 = 0xe9, written
        // as 00 e9.
        if (b >= 0xf0) {
            c = b & 0x07;
            more = 3;
        } else if (b >= 0xe0) {
            c = b & 0x0f;
            more = 2;
        } else if (b >= 0xc0) {
            c = b & 0x1f;
            more = 1;
        }
        ++i;
        // A sequence cut short by the end of the string keeps the bits read so far.
        for (; more > 0 && i < utf8.size(); --more, ++i)
            c = (c << 6) | (static_cast<std::uint8_t>(utf8[i]) & 0x3f);
        // Code points past the BMP become a surrogate pair: U+1F600 gives c = 0xf600, high unit
        // 0xd800 | 0x3d = 0xd83d and low unit 0xdc00 | 0x200 = 0xde00.
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xd800 | (c >> 10));
            unit(0xdc00 | (c & 0x3ff));
        } else {
            unit(c);
        }
    }
    unit(0);
    return out;
}

Bytes pkcs12Kdf(Hash h, const Bytes &password, const Bytes &salt, unsigned long iterations,
                Pkcs12Purpose purpose, std::size_t length) {
    const std::size_t u = hashSize(h), v = mdBlockSize(h);
    auto stretch = [v](const Bytes &in) {
        Bytes out;
        if (in.empty()) return out;
        // Rounds up to whole blocks: an 8-byte salt with v = 64 repeats itself 8 times to 64
        // bytes; an empty input stays empty.
        const std::size_t n = v * ((in.size() + v - 1) / v);
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(in[i % in.size()]);
        return out;
    };
    Bytes I = stretch(salt);
    const Bytes p = stretch(password);
    I.insert(I.end(), p.begin(), p.end());
    const Bytes D(v, static_cast<std::uint8_t>(purpose));
    Bytes out;
    Hasher hasher(h);
    // Zero iterations are treated as one, so each round hashes at least once.
    if (iterations == 0) iterations = 1;
    while (out.size() < length) {
        hasher.update(D);
        hasher.update(I);
        Bytes A = hasher.finish();
        for (unsigned long r = 1; r < iterations; ++r) {
            hasher.update(A);
            A = hasher.finish();
        }
        out.insert(out.end(), A.begin(), A.end());
        if (out.size() >= length) break;
        // I_j = (I_j + B + 1) mod 2^(8v), B being A repeated to v bytes.
        for (std::size_t j = 0; j < I.size(); j += v) {
            unsigned carry = 1;
            for (std::size_t k = v; k-- > 0;) {
                // A[k % u] repeats the u-byte hash across v bytes: with SHA-256, u = 32 and v =
                // 64, so A is used twice.
                carry += I[j + k] + A[k % u];
                I[j + k] = static_cast<std::uint8_t>(carry);
                carry >>= 8;
            }
        }
    }
    // The last round may overshoot: 24 bytes from SHA-256 keep the first 24 of 32.
    out.resize(length);
    return out;
}

//--- ciphers -------------------------------------------------------------------

namespace {

int cipherAlgo(Cipher c) {
    switch (c) {
    case Cipher::Aes128:
        return GCRY_CIPHER_AES128;
    case Cipher::Aes192:
        return GCRY_CIPHER_AES192;
    case Cipher::Aes256:
        return GCRY_CIPHER_AES256;
    case Cipher::TripleDes:
        return GCRY_CIPHER_3DES;
    case Cipher::Rc2_40:
        return GCRY_CIPHER_RFC2268_40;
    }
    return GCRY_CIPHER_AES256;
}

struct CipherDeleter {
    void operator()(gcry_cipher_hd_t h) const { gcry_cipher_close(h); }
};
using CipherHandle = std::unique_ptr<gcry_cipher_handle, CipherDeleter>;

CipherHandle openCbc(Cipher c, const Bytes &key, const Bytes &iv) {
    ready();
    // Key and IV lengths must match the cipher exactly, for Triple DES 24 and 8 bytes.
    if (key.size() != cipherKeySize(c) || iv.size() != cipherBlockSize(c)) return nullptr;
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, cipherAlgo(c), GCRY_CIPHER_MODE_CBC, 0)) return nullptr;
    CipherHandle handle(h);
    gcry_error_t e = gcry_cipher_setkey(h, key.data(), key.size());
    // A weak DES key is still set; a derived key may happen to be one.
    if (e && gcry_err_code(e) != GPG_ERR_WEAK_KEY) return nullptr;
    if (gcry_cipher_setiv(h, iv.data(), iv.size())) return nullptr;
    return handle;
}

} // namespace

std::size_t cipherKeySize(Cipher c) {
    switch (c) {
    case Cipher::Aes128:
        return 16;
    case Cipher::Aes192:
        return 24;
    case Cipher::Aes256:
        return 32;
    case Cipher::TripleDes:
        return 24;
    case Cipher::Rc2_40:
        return 5;
    }
    return 0;
}

std::size_t cipherBlockSize(Cipher c) {
    // 8-byte blocks for Triple DES and RC2, 16 for the AES sizes.
    return c == Cipher::TripleDes || c == Cipher::Rc2_40 ? 8 : 16;
}

bool cbcDecrypt(Cipher c, const Bytes &key, const Bytes &iv, const Bytes &cipherText,
                Bytes &plain) {
    const std::size_t block = cipherBlockSize(c);
    // The ciphertext must be whole blocks, and at least one, since padding is always present.
    if (cipherText.empty() || cipherText.size() % block) return false;
    CipherHandle h = openCbc(c, key, iv);
    if (!h) return false;
    plain.assign(cipherText.size(), 0);
    if (gcry_cipher_decrypt(h.get(), plain.data(), plain.size(), cipherText.data(),
                            cipherText.size()))
        return false;
    // PKCS#7 padding: the last byte n lies from 1 to the block size, and the last n bytes all
    // equal n. With 16-byte blocks, a plaintext ending in four 04 bytes loses those four.
    const std::uint8_t pad = plain.back();
    if (pad == 0 || pad > block) return false;
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (plain[i] != pad) return false;
    plain.resize(plain.size() - pad);
    return true;
}

bool cbcEncrypt(Cipher c, const Bytes &key, const Bytes &iv, const Bytes &plain,
                Bytes &cipherText) {
    const std::size_t block = cipherBlockSize(c);
    CipherHandle h = openCbc(c, key, iv);
    if (!h) return false;
    Bytes padded = plain;
    // Padding is always added: 32 bytes of plaintext get a whole block of sixteen 0x10 bytes, 5
    // bytes get eleven 0x0b.
    const std::size_t pad = block - plain.size() % block;
    padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
    cipherText.assign(padded.size(), 0);
    return !gcry_cipher_encrypt(h.get(), cipherText.data(), cipherText.size(), padded.data(),
                                padded.size());
}

bool sameBytes(const Bytes &a, const Bytes &b) {
    if (a.size() != b.size()) return false;
    // Differences are ORed over every byte rather than returning at the first, so the loop runs
    // the same for any contents of a given size.
    unsigned diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned>(a[i] ^ b[i]);
    return diff == 0;
}

void randomBytes(void *out, std::size_t size) {
    ready();
    gcry_randomize(out, size, GCRY_STRONG_RANDOM);
}

//--- keys ----------------------------------------------------------------------

bool PrivateKey::fromPkcs8(const Bytes &der, PrivateKey &out, std::string &error) {
    ready();
    der::Reader top(der);
    der::Element info, version, algorithm, algorithmOid, keyOctets;
    if (!top.expect(der::kSequence, info)) {
        error = "the key is not a PKCS#8 key (" + top.error() + ")";
        return false;
    }
    der::Reader r(info);
    long long v = 0;
    // PrivateKeyInfo: version 0 or 1, the algorithm sequence, then the key in an octet string;
    // fields after it are not read.
    if (!r.expect(der::kInteger, version) || !der::smallInteger(version, v) || v < 0 || v > 1 ||
        !r.expect(der::kSequence, algorithm) || !r.expect(der::kOctetString, keyOctets)) {
        error = "the key is not a PKCS#8 key (" +
                (r.error().empty() ? std::string("version") : r.error()) + ")";
        return false;
    }
    der::Reader alg(algorithm);
    if (!alg.expect(der::kOid, algorithmOid)) {
        error = "the key is damaged (its algorithm)";
        return false;
    }
    const std::string name = der::oidText(algorithmOid);
    PrivateKey key;
    Sexp s;
    if (name == kOidRsaEncryption) {
        RsaParts parts;
        if (!readRsaPrivateKey(keyOctets.bytes(), parts, error) || !rsaKeyFrom(parts, s, error))
            return false;
        key.type_ = Type::Rsa;
        // The public key is built from n and e as read; the swap of the primes in rsaKeyFrom does
        // not touch them.
        key.publicKey_ = rsaPublicKeyInfo(parts.n, parts.e);
    } else if (name == kOidEcPublicKey) {
        der::Element curve;
        if (!alg.expect(der::kOid, curve) || der::oidText(curve) != kOidPrime256v1) {
            error = "the EC key is not on the curve P-256, the only one this program signs with";
            return false;
        }
        Bytes d, point;
        if (!readEcPrivateKey(keyOctets.bytes(), d, point, error)) return false;
        gcry_sexp_t raw = nullptr;
        // A key with d alone lets the library derive the public point; that point is checked
        // against the one the key stored, if any, and a key with both q and d is built from it.
        gcry_error_t e = gcry_sexp_build(&raw, nullptr,
                                         "(private-key (ecc (curve \"NIST P-256\") (d %b)))",
                                         static_cast<int>(d.size()), d.data());
        if (e) {
            error = libraryError("the EC key cannot be read", e);
            return false;
        }
        // dOnly only releases the d-only S-expression; raw is then reused for the full key.
        Sexp dOnly(raw);
        Bytes computed;
        if (!ecPublicPoint(raw, computed) || (!point.empty() && point != computed)) {
            error = "the EC key is damaged (its public key does not match)";
            return false;
        }
        e = gcry_sexp_build(&raw, nullptr,
                            "(private-key (ecc (curve \"NIST P-256\") (q %b) (d %b)))",
                            static_cast<int>(computed.size()), computed.data(),
                            static_cast<int>(d.size()), d.data());
        if (e) {
            error = libraryError("the EC key cannot be read", e);
            return false;
        }
        s.reset(raw);
        key.type_ = Type::Ec;
        key.publicKey_ = ecPublicKeyInfo(computed);
    } else {
        error = "the key's algorithm " + (name.empty() ? std::string("(unreadable)") : name) +
                " is not RSA or EC";
        return false;
    }
    // Key size from the library: 2048 for a 2048-bit modulus, 256 for P-256.
    key.bits_ = gcry_pk_get_nbits(s.get());
    key.pkcs8_ = der;
    // Copies of a PrivateKey share this S-expression, which is released with the last copy.
    key.key_ = std::shared_ptr<gcry_sexp>(s.release(), SexpDeleter());
    out = std::move(key);
    return true;
}

bool PrivateKey::generateRsa(unsigned bits, PrivateKey &out, std::string &error) {
    ready();
    gcry_sexp_t params = nullptr, pair = nullptr;
    gcry_error_t e = gcry_sexp_build(&params, nullptr, "(genkey (rsa (nbits %u)))", bits);
    if (e) {
        error = libraryError("no RSA key can be made", e);
        return false;
    }
    Sexp paramsOwner(params);
    e = gcry_pk_genkey(&pair, params);
    if (e) {
        error = libraryError("no RSA key can be made", e);
        return false;
    }
    Sexp pairOwner(pair);
    Sexp priv(gcry_sexp_find_token(pair, "private-key", 0));
    if (!priv) {
        error = "no RSA key can be made";
        return false;
    }
    // The library's private key holds n, e, d, p, q and u; any of them missing fails the
    // generation.
    Mpi n = sexpMpi(priv.get(), "n"), ex = sexpMpi(priv.get(), "e"), d = sexpMpi(priv.get(), "d"),
        p = sexpMpi(priv.get(), "p"), q = sexpMpi(priv.get(), "q"), u = sexpMpi(priv.get(), "u");
    if (!n || !ex || !d || !p || !q || !u) {
        error = "no RSA key can be made";
        return false;
    }
    // PKCS#1 names the larger prime first: prime1 = q, prime2 = p, and the
    // coefficient (prime2^-1 mod prime1) is then the library's u.
    Mpi dq(gcry_mpi_new(0)), dp(gcry_mpi_new(0)), one(gcry_mpi_set_ui(nullptr, 1)),
        t(gcry_mpi_new(0));
    // dq = d mod (q-1) and dp = d mod (p-1), the CRT exponents of prime1 = q and prime2 = p.
    gcry_mpi_sub(t.get(), q.get(), one.get());
    gcry_mpi_mod(dq.get(), d.get(), t.get());
    gcry_mpi_sub(t.get(), p.get(), one.get());
    gcry_mpi_mod(dp.get(), d.get(), t.get());
    const Bytes rsa = der::sequence({der::integer(0), der::integer(mpiBytes(n.get())),
                                     der::integer(mpiBytes(ex.get())),
                                     der::integer(mpiBytes(d.get())),
                                     der::integer(mpiBytes(q.get())),
                                     der::integer(mpiBytes(p.get())),
                                     der::integer(mpiBytes(dq.get())),
                                     der::integer(mpiBytes(dp.get())),
                                     der::integer(mpiBytes(u.get()))});
    // Wrapped as PKCS#8 version 0 and read back through fromPkcs8, so a generated key passes the
    // same checks as a loaded one and keeps its DER.
    const Bytes pkcs8 = der::sequence(
        {der::integer(0), der::sequence({der::oid(kOidRsaEncryption), der::null()}),
         der::octetString(rsa)});
    return fromPkcs8(pkcs8, out, error);
}

//--- signatures ----------------------------------------------------------------

bool sign(const PrivateKey &key, Hash h, const void *message, std::size_t size, Bytes &signature,
          std::string &error) {
    ready();
    if (!key.valid()) {
        error = "no key to sign with";
        return false;
    }
    const Bytes digest = hash(h, message, size);
    gcry_sexp_t data = nullptr, result = nullptr;
    // RSA uses PKCS#1 v1.5 padding; ECDSA derives its nonce from the key and digest as RFC 6979
    // sets out, so the same message gives the same signature.
    const char *format = key.type() == PrivateKey::Type::Rsa
                             ? "(data (flags pkcs1) (hash %s %b))"
                             : "(data (flags rfc6979) (hash %s %b))";
    gcry_error_t e = gcry_sexp_build(&data, nullptr, format, mdName(h),
                                     static_cast<int>(digest.size()), digest.data());
    if (e) {
        error = libraryError("the signature cannot be made", e);
        return false;
    }
    Sexp dataOwner(data);
    e = gcry_pk_sign(&result, data, key.handle());
    if (e) {
        error = libraryError("the signature cannot be made", e);
        return false;
    }
    Sexp resultOwner(result);
    if (key.type() == PrivateKey::Type::Rsa) {
        Mpi s = sexpMpi(result, "s");
        if (!s) {
            error = "the signature cannot be made";
            return false;
        }
        // Padded to the modulus length: 256 bytes for a 2048-bit key.
        signature = mpiBytes(s.get(), (key.bits() + 7) / 8);
        return true;
    }
    Mpi r = sexpMpi(result, "r"), s = sexpMpi(result, "s");
    if (!r || !s) {
        error = "the signature cannot be made";
        return false;
    }
    // The ECDSA signature as a DER SEQUENCE of the two INTEGERs r and s.
    signature =
        der::sequence({der::integer(mpiBytes(r.get())), der::integer(mpiBytes(s.get()))});
    return true;
}

bool verify(const Bytes &subjectPublicKeyInfo, Hash h, const void *message, std::size_t size,
            const Bytes &signature) {
    ready();
    PrivateKey::Type type = PrivateKey::Type::Rsa;
    // publicKeyFrom sets type; a damaged or unsupported key gives false.
    Sexp key = publicKeyFrom(subjectPublicKeyInfo, type);
    if (!key) return false;
    const Bytes digest = hash(h, message, size);
    // The digest is first wrapped for PKCS#1; the EC branch replaces this data below.
    gcry_sexp_t data = nullptr, sig = nullptr;
    if (gcry_sexp_build(&data, nullptr, "(data (flags pkcs1) (hash %s %b))", mdName(h),
                        static_cast<int>(digest.size()), digest.data()))
        return false;
    Sexp dataOwner(data);
    if (type == PrivateKey::Type::Rsa) {
        // PKCS#1 wants the signature as long as the modulus, no more, no less.
        if (signature.empty() || signature.size() != (gcry_pk_get_nbits(key.get()) + 7) / 8)
            return false;
        Mpi s = mpiFrom(signature);
        if (!s || gcry_sexp_build(&sig, nullptr, "(sig-val (rsa (s %m)))", s.get())) return false;
    } else {
        der::Reader top(signature);
        der::Element seq, r, s;
        // Bytes after the sequence, or after s inside it, reject the signature.
        if (!top.expect(der::kSequence, seq) || !top.atEnd()) return false;
        der::Reader in(seq);
        Bytes rb, sb;
        if (!in.expect(der::kInteger, r) || !in.expect(der::kInteger, s) || !in.atEnd() ||
            !der::unsignedInteger(r, rb) || !der::unsignedInteger(s, sb))
            return false;
        Mpi rm = mpiFrom(rb), sm = mpiFrom(sb);
        if (!rm || !sm ||
            gcry_sexp_build(&sig, nullptr, "(sig-val (ecdsa (r %m) (s %m)))", rm.get(), sm.get()))
            return false;
        // ECDSA takes the digest's leftmost bits, as many as the order has:
        // for P-256 its first 32 bytes. Cut here, so that the library never
        // sees a longer number whose leading zero bits it could not count.
        dataOwner.reset();
        const int used = static_cast<int>(std::min<std::size_t>(digest.size(), 32));
        if (gcry_sexp_build(&data, nullptr, "(data (flags raw) (value %b))", used,
                            digest.data())) {
            // sig is not yet owned by sigOwner, so this path releases it by hand.
            gcry_sexp_release(sig);
            return false;
        }
        dataOwner.reset(data);
    }
    Sexp sigOwner(sig);
    return gcry_pk_verify(sig, data, key.get()) == 0;
}

} // namespace crypto
} // namespace apkweld
