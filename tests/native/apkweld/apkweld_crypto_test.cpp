// The cryptography layer: digests, HMAC and the key derivations against
// published vectors; ciphers, RSA and ECDSA against openssl, byte for byte
// where the algorithm is deterministic.
#include "apkweld_crypto_support.h"

#include "crypto/crypto.h"

using namespace apkweld;
using namespace apkweld_crypto_test;
using crypto::Hash;

namespace {

const char *hashName(Hash h) {
    return h == Hash::Sha1 ? "sha1" : h == Hash::Sha256 ? "sha256" : "sha512";
}

//--- digests and MACs ----------------------------------------------------------

TEST(ApkweldCrypto, DigestsMatchPublishedVectors) {
    const struct {
        Hash hash;
        std::string message, digest;
    } cases[] = {
        {Hash::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Hash::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {Hash::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Hash::Sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Hash::Sha512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c2"
         "3a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hex(crypto::hash(c.hash, bytesOf(c.message))), c.digest) << c.message;
        EXPECT_EQ(crypto::hashSize(c.hash) * 2, c.digest.size());
    }
}

TEST(ApkweldCrypto, HasherInPiecesEqualsOneDigestAndStartsAfresh) {
    Bytes data(100000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (Hash h : {Hash::Sha1, Hash::Sha256, Hash::Sha512}) {
        crypto::Hasher hasher(h);
        for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 1)
            hasher.update(data.data() + at, std::min(step, data.size() - at));
        EXPECT_EQ(hasher.finish(), crypto::hash(h, data));
        hasher.update("abc", 3);
        EXPECT_EQ(hasher.finish(), crypto::hash(h, bytesOf("abc")));
    }
}

TEST(ApkweldCrypto, HmacMatchesRfc2202And4231) {
    const struct {
        Hash hash;
        Bytes key;
        std::string data, mac;
    } cases[] = {
        {Hash::Sha1, bytesOf("Jefe"), "what do ya want for nothing?",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Hash::Sha256, bytesOf("Jefe"), "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Hash::Sha512, bytesOf("Jefe"), "what do ya want for nothing?",
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f6"
         "5f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
        // A key longer than the block is hashed first (RFC 4231 case 6).
        {Hash::Sha256, Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(crypto::hmac(c.hash, c.key, c.data.data(), c.data.size())), c.mac) << c.data;
}

TEST(ApkweldCrypto, Pbkdf2MatchesRfc6070AndRfc7914) {
    const struct {
        Hash hash;
        std::string password, salt;
        unsigned long iterations;
        std::string key;
    } cases[] = {
        {Hash::Sha1, "password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {Hash::Sha1, "password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
        {Hash::Sha1, "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {Hash::Sha256, "passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b"
         "39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const auto &c : cases) {
        Bytes key;
        ASSERT_TRUE(crypto::pbkdf2(c.hash, bytesOf(c.password), bytesOf(c.salt), c.iterations,
                                   c.key.size() / 2, key));
        EXPECT_EQ(hex(key), c.key) << c.password << " " << c.iterations;
    }
    Bytes key;
    EXPECT_FALSE(crypto::pbkdf2(Hash::Sha256, bytesOf("pw"), bytesOf("salt"), 0, 32, key));
    EXPECT_FALSE(crypto::pbkdf2(Hash::Sha256, bytesOf("pw"), {}, 1, 32, key));
}

TEST(ApkweldCrypto, Pkcs12KdfMatchesKnownVectors) {
    // The first three are the classic vectors of the PKCS#12 KDF (password
    // "smeg" and "queeg"); the SHA-256 and SHA-512 ones, which take more
    // than one round, were computed with an independent implementation.
    const struct {
        Hash hash;
        std::string password, salt;
        unsigned long iterations;
        crypto::Pkcs12Purpose purpose;
        std::string out;
    } cases[] = {
        {Hash::Sha1, "smeg", "0a58cf64530d823f", 1, crypto::Pkcs12Purpose::Key,
         "8aaae6297b6cb04642ab5b077851284eb7128f1a2a7fbca3"},
        {Hash::Sha1, "smeg", "0a58cf64530d823f", 1, crypto::Pkcs12Purpose::Iv, "79993dfe048d3b76"},
        {Hash::Sha1, "queeg", "05dec959acff72f7", 1000, crypto::Pkcs12Purpose::Key,
         "ed2034e36328830ff09df1e1a07dd357185dac0d4f9eb3d4"},
        {Hash::Sha1, "queeg", "3d83c0e4546ac140", 1000, crypto::Pkcs12Purpose::Mac,
         "17b9e78ea534fc2b6a35512d03799d9ea3c461c0"},
        {Hash::Sha256, "queeg", "3d83c0e4546ac140", 1000, crypto::Pkcs12Purpose::Key,
         "a7cee2c5a0d44771a4fadd02677137bc8594a3a2ab41f96be1390b78fd3a68c6"},
        {Hash::Sha512, "queeg", "3d83c0e4546ac140", 1000, crypto::Pkcs12Purpose::Key,
         "4c140f2ab3436abaa63b8f75d0faece1ecd77d60c8115debafceb020d53b03485387d40ce102b8c76ea5529"
         "647c9c314b3b10d1026ccf04c55639111b39dee91ea3c794c1e4372c9e464b882f16b7c150a866ad4c06d9c"
         "0bdc7c7c8f5a9336f412f226ed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(crypto::pkcs12Kdf(c.hash, crypto::bmpPassword(c.password), unhex(c.salt),
                                        c.iterations, c.purpose, c.out.size() / 2)),
                  c.out)
            << c.password << " " << c.salt;
}

TEST(ApkweldCrypto, BmpPasswordIsUtf16BigEndianWithATerminator) {
    EXPECT_EQ(hex(crypto::bmpPassword("ab")), "006100620000");
    EXPECT_EQ(hex(crypto::bmpPassword("\xc3\xa9\xe2\x82\xac")), "00e920ac0000"); // é€
    EXPECT_EQ(hex(crypto::bmpPassword("\xf0\x9f\x98\x80")), "d83dde000000");     // a surrogate pair
    EXPECT_EQ(hex(crypto::bmpPassword("")), "");
}

//--- ciphers -------------------------------------------------------------------

TEST(ApkweldCrypto, AesCbcMatchesSp800_38a) {
    const Bytes iv = unhex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const struct {
        crypto::Cipher cipher;
        std::string key, firstBlocks;
    } cases[] = {
        {crypto::Cipher::Aes128, "2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {crypto::Cipher::Aes192, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"},
        {crypto::Cipher::Aes256, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
    };
    for (const auto &c : cases) {
        Bytes sealed, opened;
        ASSERT_TRUE(crypto::cbcEncrypt(c.cipher, unhex(c.key), iv, plain, sealed));
        ASSERT_EQ(sealed.size(), 48u); // a whole block of padding after the two
        EXPECT_EQ(hex(Bytes(sealed.begin(), sealed.begin() + 32)), c.firstBlocks);
        ASSERT_TRUE(crypto::cbcDecrypt(c.cipher, unhex(c.key), iv, sealed, opened));
        EXPECT_EQ(opened, plain);
    }
}

// What openssl seals, we open, for every cipher a keystore may use.
TEST(ApkweldCrypto, CbcDecryptOpensWhatOpensslSeals) {
    TempFolder dir;
    const struct {
        crypto::Cipher cipher;
        const char *name;
        bool legacy;
    } cases[] = {
        {crypto::Cipher::Aes128, "aes-128-cbc", false},
        {crypto::Cipher::Aes256, "aes-256-cbc", false},
        {crypto::Cipher::TripleDes, "des-ede3-cbc", false},
        {crypto::Cipher::Rc2_40, "rc2-40-cbc", true},
    };
    Bytes plain;
    for (int i = 0; i < 1000; ++i) plain.push_back(static_cast<std::uint8_t>(i * 13));
    writeBytes(dir / "plain", plain);
    for (const auto &c : cases) {
        Bytes key(crypto::cipherKeySize(c.cipher)), iv(crypto::cipherBlockSize(c.cipher));
        crypto::randomBytes(key.data(), key.size());
        crypto::randomBytes(iv.data(), iv.size());
        std::vector<std::string> args = {"enc", "-e", std::string("-") + c.name, "-K", hex(key),
                                         "-iv", hex(iv), "-in", (dir / "plain").string(),
                                         "-out", (dir / "sealed").string()};
        if (c.legacy) args.insert(args.end(), {"-provider", "legacy", "-provider", "default"});
        runTool("openssl", args);
        Bytes opened, ours;
        const Bytes sealed = readBytes(dir / "sealed");
        ASSERT_TRUE(crypto::cbcDecrypt(c.cipher, key, iv, sealed, opened)) << c.name;
        EXPECT_EQ(opened, plain) << c.name;
        // And the other way: our sealing is the same bytes.
        ASSERT_TRUE(crypto::cbcEncrypt(c.cipher, key, iv, plain, ours));
        EXPECT_EQ(ours, sealed) << c.name;
    }
}

TEST(ApkweldCrypto, CbcDecryptRefusesBadInput) {
    const Bytes key(32, 1), iv(16, 2);
    Bytes sealed, out;
    ASSERT_TRUE(crypto::cbcEncrypt(crypto::Cipher::Aes256, key, iv, bytesOf("secret"), sealed));
    Bytes otherKey = key;
    otherKey[0] ^= 1;
    const struct {
        const char *what;
        Bytes key, iv, data;
    } cases[] = {
        {"wrong key (the padding does not check)", otherKey, iv, sealed},
        {"key of the wrong size", Bytes(31, 1), iv, sealed},
        {"IV of the wrong size", key, Bytes(8, 2), sealed},
        {"not whole blocks", key, iv, Bytes(sealed.begin(), sealed.end() - 1)},
        {"nothing", key, iv, {}},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(crypto::cbcDecrypt(crypto::Cipher::Aes256, c.key, c.iv, c.data, out))
            << c.what;
}

//--- keys and signatures ---------------------------------------------------------

struct KeyFiles {
    fs::path pem, pkcs8, spki;
};

// A key made by openssl: PEM for openssl's own use, PKCS#8 DER and the DER
// public key for ours.
KeyFiles opensslKey(const TempFolder &dir, const std::string &name,
                    const std::vector<std::string> &genpkeyArgs) {
    KeyFiles k{dir / (name + ".pem"), dir / (name + ".pk8"), dir / (name + ".spki")};
    std::vector<std::string> args = {"genpkey", "-out", k.pem.string()};
    args.insert(args.end(), genpkeyArgs.begin(), genpkeyArgs.end());
    runTool("openssl", args);
    runTool("openssl", {"pkcs8", "-topk8", "-nocrypt", "-outform", "DER", "-in", k.pem.string(),
                        "-out", k.pkcs8.string()});
    runTool("openssl", {"pkey", "-pubout", "-outform", "DER", "-in", k.pem.string(), "-out",
                        k.spki.string()});
    return k;
}

// RSA 2048 is made once for the whole program; the other sizes where needed.
const KeyFiles &rsa2048() {
    static TempFolder *dir = new TempFolder;
    static const KeyFiles k =
        opensslKey(*dir, "rsa2048", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"});
    return k;
}

TEST(ApkweldCrypto, RsaSignaturesAreOpensslsByteForByte) {
    TempFolder dir;
    const KeyFiles rsa3072 =
        opensslKey(dir, "rsa3072", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:3072"});
    const Bytes message = bytesOf("The APK Signing Block of a small app.\n");
    writeBytes(dir / "message", message);
    for (const KeyFiles *k : {&rsa2048(), &rsa3072}) {
        crypto::PrivateKey key;
        std::string error;
        ASSERT_TRUE(crypto::PrivateKey::fromPkcs8(readBytes(k->pkcs8), key, error)) << error;
        EXPECT_EQ(key.type(), crypto::PrivateKey::Type::Rsa);
        EXPECT_EQ(key.subjectPublicKeyInfo(), readBytes(k->spki));
        for (Hash h : {Hash::Sha1, Hash::Sha256, Hash::Sha512}) {
            Bytes ours;
            ASSERT_TRUE(crypto::sign(key, h, message.data(), message.size(), ours, error)) << error;
            EXPECT_EQ(ours.size(), key.bits() / 8);
            runTool("openssl", {"dgst", std::string("-") + hashName(h), "-sign", k->pem.string(),
                                "-out", (dir / "theirs").string(), (dir / "message").string()});
            EXPECT_EQ(hex(ours), hex(readBytes(dir / "theirs"))) << key.bits() << hashName(h);
            EXPECT_TRUE(crypto::verify(key.subjectPublicKeyInfo(), h, message.data(),
                                       message.size(), ours));
        }
    }
}

TEST(ApkweldCrypto, RsaKeyBitsFollowTheModulus) {
    crypto::PrivateKey key;
    std::string error;
    ASSERT_TRUE(crypto::PrivateKey::fromPkcs8(readBytes(rsa2048().pkcs8), key, error)) << error;
    EXPECT_EQ(key.bits(), 2048u);
    EXPECT_EQ(key.pkcs8(), readBytes(rsa2048().pkcs8));
}

TEST(ApkweldCrypto, VerifyRefusesAnyChange) {
    crypto::PrivateKey key;
    std::string error;
    ASSERT_TRUE(crypto::PrivateKey::fromPkcs8(readBytes(rsa2048().pkcs8), key, error)) << error;
    const Bytes message = bytesOf("signed content");
    Bytes signature;
    ASSERT_TRUE(crypto::sign(key, Hash::Sha256, message.data(), message.size(), signature, error));
    const Bytes spki = key.subjectPublicKeyInfo();
    ASSERT_TRUE(crypto::verify(spki, Hash::Sha256, message.data(), message.size(), signature));
    Bytes flipped = signature;
    flipped[100] ^= 0x01;
    Bytes otherMessage = message;
    otherMessage[0] ^= 0x20;
    EXPECT_FALSE(crypto::verify(spki, Hash::Sha256, message.data(), message.size(), flipped));
    EXPECT_FALSE(crypto::verify(spki, Hash::Sha256, otherMessage.data(), otherMessage.size(),
                                signature));
    EXPECT_FALSE(crypto::verify(spki, Hash::Sha512, message.data(), message.size(), signature));
    EXPECT_FALSE(crypto::verify(spki, Hash::Sha256, message.data(), message.size(),
                                Bytes(signature.begin() + 1, signature.end())));
    EXPECT_FALSE(crypto::verify(bytesOf("not a key"), Hash::Sha256, message.data(),
                                message.size(), signature));
}

TEST(ApkweldCrypto, EcdsaP256AgreesWithOpensslBothWays) {
    TempFolder dir;
    const KeyFiles k = opensslKey(dir, "ec", {"-algorithm", "EC", "-pkeyopt",
                                              "ec_paramgen_curve:P-256"});
    crypto::PrivateKey key;
    std::string error;
    ASSERT_TRUE(crypto::PrivateKey::fromPkcs8(readBytes(k.pkcs8), key, error)) << error;
    EXPECT_EQ(key.type(), crypto::PrivateKey::Type::Ec);
    EXPECT_EQ(key.bits(), 256u);
    EXPECT_EQ(key.subjectPublicKeyInfo(), readBytes(k.spki));
    const Bytes message = bytesOf("v3 signed data");
    writeBytes(dir / "message", message);
    for (Hash h : {Hash::Sha256, Hash::Sha512}) {
        Bytes ours, again;
        ASSERT_TRUE(crypto::sign(key, h, message.data(), message.size(), ours, error)) << error;
        // RFC 6979: the same message gives the same signature.
        ASSERT_TRUE(crypto::sign(key, h, message.data(), message.size(), again, error));
        EXPECT_EQ(ours, again);
        writeBytes(dir / "ours", ours);
        ToolResult r = runTool("openssl", {"dgst", std::string("-") + hashName(h), "-verify",
                                           k.spki.string(), "-keyform", "DER", "-signature",
                                           (dir / "ours").string(), (dir / "message").string()});
        EXPECT_NE(r.output.find("Verified OK"), std::string::npos) << r.output;
        runTool("openssl", {"dgst", std::string("-") + hashName(h), "-sign", k.pem.string(),
                            "-out", (dir / "theirs").string(), (dir / "message").string()});
        EXPECT_TRUE(crypto::verify(key.subjectPublicKeyInfo(), h, message.data(), message.size(),
                                   readBytes(dir / "theirs")))
            << hashName(h);
        Bytes flipped = ours;
        flipped[flipped.size() - 1] ^= 1;
        EXPECT_FALSE(crypto::verify(key.subjectPublicKeyInfo(), h, message.data(),
                                    message.size(), flipped));
    }
}

TEST(ApkweldCrypto, EcKeyWithoutItsPublicPointStillSigns) {
    TempFolder dir;
    const KeyFiles k = opensslKey(dir, "ec", {"-algorithm", "EC", "-pkeyopt",
                                              "ec_paramgen_curve:P-256"});
    runTool("openssl", {"ec", "-no_public", "-in", k.pem.string(), "-out",
                        (dir / "bare.pem").string()});
    runTool("openssl", {"pkcs8", "-topk8", "-nocrypt", "-outform", "DER", "-in",
                        (dir / "bare.pem").string(), "-out", (dir / "bare.pk8").string()});
    crypto::PrivateKey key;
    std::string error;
    ASSERT_TRUE(crypto::PrivateKey::fromPkcs8(readBytes(dir / "bare.pk8"), key, error)) << error;
    EXPECT_EQ(key.subjectPublicKeyInfo(), readBytes(k.spki));
}

TEST(ApkweldCrypto, GeneratedRsaKeyIsOneOpensslAccepts) {
    TempFolder dir;
    crypto::PrivateKey key;
    std::string error;
    ASSERT_TRUE(crypto::PrivateKey::generateRsa(2048, key, error)) << error;
    EXPECT_EQ(key.bits(), 2048u);
    writeBytes(dir / "key.pk8", key.pkcs8());
    ToolResult r = runTool("openssl", {"pkey", "-inform", "DER", "-in",
                                       (dir / "key.pk8").string(), "-check", "-noout"});
    EXPECT_NE(r.output.find("Key is valid"), std::string::npos) << r.output;
    runTool("openssl", {"pkey", "-inform", "DER", "-in", (dir / "key.pk8").string(), "-out",
                        (dir / "key.pem").string()});
    const Bytes message = bytesOf("default key");
    writeBytes(dir / "message", message);
    Bytes ours;
    ASSERT_TRUE(crypto::sign(key, Hash::Sha256, message.data(), message.size(), ours, error));
    runTool("openssl", {"dgst", "-sha256", "-sign", (dir / "key.pem").string(), "-out",
                        (dir / "theirs").string(), (dir / "message").string()});
    EXPECT_EQ(hex(ours), hex(readBytes(dir / "theirs")));
}

TEST(ApkweldCrypto, Pkcs8RefusesWhatItCannotSignWith) {
    TempFolder dir;
    const KeyFiles ed = opensslKey(dir, "ed", {"-algorithm", "ED25519"});
    const KeyFiles p384 = opensslKey(dir, "p384", {"-algorithm", "EC", "-pkeyopt",
                                                   "ec_paramgen_curve:P-384"});
    Bytes rsa = readBytes(rsa2048().pkcs8);
    Bytes cut(rsa.begin(), rsa.begin() + static_cast<std::ptrdiff_t>(rsa.size() / 2));
    // One byte of the modulus changed: the key no longer checks.
    Bytes bent = rsa;
    bent[40] ^= 0x10;
    const struct {
        const char *what;
        Bytes der;
        std::string error;
    } cases[] = {
        {"Ed25519", readBytes(ed.pkcs8), "is not RSA or EC"},
        {"P-384", readBytes(p384.pkcs8), "not on the curve P-256"},
        {"cut short", cut, "not a PKCS#8 key"},
        {"changed modulus", bent, "RSA key is damaged"},
        {"text", bytesOf("-----BEGIN PRIVATE KEY-----"), "not a PKCS#8 key"},
        {"nothing", {}, "not a PKCS#8 key"},
    };
    for (const auto &c : cases) {
        crypto::PrivateKey key;
        std::string error;
        EXPECT_FALSE(crypto::PrivateKey::fromPkcs8(c.der, key, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(key.valid());
    }
}

} // namespace
