// apkweld's cryptography in the Windows build under Wine: libgcrypt's DLLs
// load from beside the program, give the published answers, draw random
// numbers for a new default key, and that key signs what its certificate
// verifies.
#include "crypto/crypto.h"
#include "keys/keystore.h"
#include "base/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <io.h>

using namespace apkweld;

namespace {

std::string hex(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t c : b) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

TEST(ApkweldKeysWin, LibraryGivesThePublishedAnswers) {
    const std::string abc = "abc";
    EXPECT_EQ(hex(crypto::hash(crypto::Hash::Sha256, abc.data(), abc.size())),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Bytes key;
    ASSERT_TRUE(crypto::pbkdf2(crypto::Hash::Sha1, Bytes{'p', 'a', 's', 's', 'w', 'o', 'r', 'd'},
                               Bytes{'s', 'a', 'l', 't'}, 4096, 20, key));
    EXPECT_EQ(hex(key), "4b007901b765489abead49d926f721d065a429c1");
    // The same key derivation and cipher a legacy PKCS#12 uses.
    const Bytes k = crypto::pkcs12Kdf(crypto::Hash::Sha1, crypto::bmpPassword("smeg"),
                                      Bytes{0x0a, 0x58, 0xcf, 0x64, 0x53, 0x0d, 0x82, 0x3f}, 1,
                                      crypto::Pkcs12Purpose::Key, 24);
    EXPECT_EQ(hex(k), "8aaae6297b6cb04642ab5b077851284eb7128f1a2a7fbca3");
    Bytes sealed, opened;
    ASSERT_TRUE(
        crypto::cbcEncrypt(crypto::Cipher::TripleDes, k, Bytes(8, 1), Bytes(20, 7), sealed));
    ASSERT_TRUE(crypto::cbcDecrypt(crypto::Cipher::TripleDes, k, Bytes(8, 1), sealed, opened));
    EXPECT_EQ(opened, Bytes(20, 7));
}

// What the process writes to standard error while `f` runs (the library
// shares the C runtime's descriptors with us).
template <class F> std::string standardErrorOf(const fs::path &file, F f) {
    std::fflush(stderr);
    const int saved = _dup(2);
    FILE *capture = _wfopen(file.wstring().c_str(), L"wb");
    _dup2(_fileno(capture), 2);
    f();
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    std::fclose(capture);
    std::string text;
    readFile(file, text);
    return text;
}

TEST(ApkweldKeysWin, DefaultKeyIsMadeReadAndSigns) {
    const fs::path dir = temporaryFolder() / "apkweld_keys_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    bool made = false;
    // Silently: the wizard reads the builder's output line by line, and the
    // library's random gatherer has notes to make under Windows.
    const std::string printed = standardErrorOf(dir / "stderr.txt", [&] {
        made = makeDefaultKey(dir / "cert.x509.pem", dir / "key.pk8", error);
    });
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(printed, "");
    SigningIdentity id;
    const KeystoreResult r = readDefaultKey(dir / "cert.x509.pem", dir / "key.pk8", id);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(id.key.bits(), 2048u);
    ASSERT_EQ(id.chain.size(), 1u);
    EXPECT_EQ(nameText(id.chain[0].subject), "CN=Tansy APK");
    const std::string message = "signed under Wine";
    Bytes signature;
    ASSERT_TRUE(crypto::sign(id.key, crypto::Hash::Sha256, message.data(), message.size(),
                             signature, error))
        << error;
    EXPECT_TRUE(crypto::verify(id.chain[0].subjectPublicKeyInfo, crypto::Hash::Sha256,
                               message.data(), message.size(), signature));
    // A second key is another key: the random numbers are fresh.
    ASSERT_TRUE(makeDefaultKey(dir / "cert2.pem", dir / "key2.pk8", error)) << error;
    SigningIdentity other;
    ASSERT_TRUE(readDefaultKey(dir / "cert2.pem", dir / "key2.pk8", other));
    EXPECT_NE(other.key.pkcs8(), id.key.pkcs8());
    fs::remove_all(dir);
}

} // namespace
