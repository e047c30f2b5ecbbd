// The signer: what apksigner, zipalign and openssl make of the APKs it signs
// with each kind of key, the layout it shares with apksigner, and the keys
// it refuses.
#include "apkweld_sign_support.h"

#include "sign/apk_sign.h"
#include "sign/apk_signing.h"
#include "sign/apk_verify.h"
#include "crypto/der.h"

#include <gtest/gtest.h>

using namespace apkweld;
using namespace apkweld_sign_test;
using apkweld_crypto_test::readBytes;
using apkweld_crypto_test::runTool;
using apkweld_crypto_test::writeBytes;

namespace {

// A long name with non-ASCII letters: its manifest line must be wrapped.
const std::string kLongName =
    "assets/Game/source/a program with a rather long name, caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
    "e and more.bas";

// The unsigned base APK with what other inputs bring: a library, a picture
// aapt would have stored, a folder entry and an earlier signature.
Bytes richUnsignedApk() {
    const Bytes base = unsignedBaseApk();
    ZipArchive a;
    EXPECT_TRUE(ZipArchive::open(base, a));
    ZipWriter w;
    for (const auto &e : a.entries()) w.addRaw(a, e);
    auto bytes = [](const std::string &s) { return Bytes(s.begin(), s.end()); };
    w.add("assets/", {}, false);
    w.add(kLongName, bytes("PRINT \"long\"\r\n"), true);
    // The picture is added with the same last argument as the text file, yet the layout test
    // expects it stored in the signed APK, with method 0.
    w.add("assets/Game/data/pic.jpg", bytes(std::string(3000, 'j')), true);
    // After signing, this library's data offset must come out at a multiple of 16384.
    w.add("lib/arm64-v8a/libgame.so", bytes("\x7f" "ELF library"), false);
    // All three META-INF entries must be gone from the signed output, which writes its own v1
    // files instead.
    w.add("META-INF/MANIFEST.MF", bytes("Manifest-Version: 1.0\r\n\r\n"), true);
    w.add("META-INF/OLD.SF", bytes("old"), true);
    w.add("META-INF/OLD.RSA", bytes("old"), true);
    return w.finish();
}

// The one signer of a v2 or v3 block: signed data, signature algorithm,
// signature, and for v3 the platform range.
struct SchemeSigner {
    // signedData and signature are kept raw so the tests can hand them to openssl; minSdk and
    // maxSdk stay 0 for a v2 block.
    Bytes signedData, signature;
    std::uint32_t algorithm = 0, minSdk = 0, maxSdk = 0;
};

// The ID-value pairs of the signing block of a signed APK.
std::vector<std::pair<std::uint32_t, Bytes>> signingBlockPairs(const Bytes &apk,
                                                               std::size_t *start = nullptr) {
    ZipArchive a;
    EXPECT_TRUE(ZipArchive::open(apk, a));
    // The signing block ends right before the central directory, with its size in eight bytes and
    // then sixteen bytes of magic, so the size is read 24 bytes back. That size excludes the
    // leading copy of itself. With a size of 4088, the block starts 4096 bytes before the
    // directory and its pairs fill 4064 bytes.
    const std::size_t cd = a.centralDirectoryOffset();
    std::uint64_t size = 0;
    LeReader(apk.data() + cd - 24, 8).u64(size);
    const std::size_t begin = cd - static_cast<std::size_t>(size) - 8;
    if (start) *start = begin;
    LeReader pairs(apk.data() + begin + 8, static_cast<std::size_t>(size) - 24);
    std::vector<std::pair<std::uint32_t, Bytes>> out;
    while (!pairs.atEnd()) {
        std::uint64_t length = 0;
        std::uint32_t id = 0;
        Bytes value;
        // Each pair's length counts its four-byte ID, so the value is length - 4 bytes. A short
        // read stops the walk and records a failure.
        if (!pairs.u64(length) || !pairs.u32(id) || !pairs.bytes(length - 4, value)) {
            ADD_FAILURE() << "damaged signing block";
            break;
        }
        out.emplace_back(id, value);
    }
    return out;
}

// Walks the nested length-prefixed sequences and keeps only the first signer and its first
// signature. In v3, the two platform bounds come between the signed data and the signatures;
// whatever follows the signatures is not read.
SchemeSigner schemeSigner(const Bytes &block, bool v3) {
    SchemeSigner s;
    LeReader r(block), signers(nullptr, 0), signer(nullptr, 0), sigs(nullptr, 0),
        one(nullptr, 0);
    EXPECT_TRUE(r.prefixed(signers) && signers.prefixed(signer) && signer.prefixed(s.signedData));
    if (v3) {
        EXPECT_TRUE(signer.u32(s.minSdk) && signer.u32(s.maxSdk));
    }
    EXPECT_TRUE(signer.prefixed(sigs) && sigs.prefixed(one) && one.u32(s.algorithm) &&
                one.prefixed(s.signature));
    return s;
}

// Each key signs the same rich input at a given minSdk, and then apksigner, zipalign and verifyApk
// all judge the result. The v1 digest in MANIFEST.MF follows minSdk, SHA1 at 14 and SHA-256 at 21,
// while the v2 and v3 blocks use one algorithm per key whatever the minSdk. EC is only tried at 21
// because it is refused at 14.
TEST(ApkweldSign, ApksignerAndZipalignAcceptWhatEachKeySigns) {
    struct Case {
        const char *what;
        KeyKind key;
        int minSdk;
        const char *v1Digest;         // MANIFEST.MF attribute
        std::uint32_t blockAlgorithm; // v2 and v3
        const char *extension;
    } cases[] = {
        {"RSA 2048 for old platforms", KeyKind::Rsa2048, 14, "SHA1-Digest", 0x0103, "RSA"},
        {"RSA 2048 from API 18", KeyKind::Rsa2048, 21, "SHA-256-Digest", 0x0103, "RSA"},
        {"RSA 4096", KeyKind::Rsa4096, 14, "SHA1-Digest", 0x0104, "RSA"},
        {"EC P-256", KeyKind::Ec256, 21, "SHA-256-Digest", 0x0201, "EC"},
    };
    const Bytes input = richUnsignedApk();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TestKey &key = testKey(c.key);
        Bytes apk;
        std::string error;
        ASSERT_TRUE(signApk(input, key.id, SignOptions{c.minSdk}, apk, error)) << error;
        const path file = scratchFolder() / "signed.apk";
        writeBytes(file, apk);

        const Verdict v = apksignerVerify(file, c.minSdk);
        EXPECT_EQ(v.exitCode, 0) << v.output;
        EXPECT_NE(v.output.find("Verified using v1 scheme (JAR signing): true"), std::string::npos)
            << v.output;
        EXPECT_NE(v.output.find("Verified using v2 scheme (APK Signature Scheme v2): true"),
                  std::string::npos);
        EXPECT_NE(v.output.find("Verified using v3 scheme (APK Signature Scheme v3): true"),
                  std::string::npos);
        // The certificate was made with O before CN, and apksigner must print the subject CN
        // first.
        EXPECT_NE(v.output.find("Signer #1 certificate DN: " + key.subject + "\n"),
                  std::string::npos)
            << v.output;
        EXPECT_EQ(v.output.find("WARNING"), std::string::npos) << v.output;
        // zipalign -c checks 4-byte alignment, and with -p also the page alignment of shared
        // libraries.
        const auto align = runTool("zipalign", {"-c", "-p", "-v", "4", file.string()}, false);
        EXPECT_EQ(align.exitCode, 0) << align.output;

        const VerifyResult ours = verifyApk(apk);
        EXPECT_TRUE(ours) << ours.message;
        EXPECT_EQ(ours.signer, key.subject);
        const std::string manifest = textOf(entryOf(apk, "META-INF/MANIFEST.MF"));
        EXPECT_NE(manifest.find(std::string("\r\n") + c.v1Digest + ": "), std::string::npos);
        // Called only for its check: the signature block file is named after the key type,
        // CERT.RSA or CERT.EC.
        entryOf(apk, std::string("META-INF/CERT.") + c.extension);
        const auto pairs = signingBlockPairs(apk);
        ASSERT_GE(pairs.size(), 2u);
        // The first pair is read as the v2 signer and the second as the v3 signer.
        EXPECT_EQ(schemeSigner(pairs[0].second, false).algorithm, c.blockAlgorithm);
        EXPECT_EQ(schemeSigner(pairs[1].second, true).algorithm, c.blockAlgorithm);
    }
}

TEST(ApkweldSign, LaysTheApkOutAsApksignerDoes) {
    const Bytes input = richUnsignedApk();
    const TestKey &key = testKey(KeyKind::Rsa2048);
    Bytes apk;
    std::string error;
    ASSERT_TRUE(signApk(input, key.id, SignOptions{14}, apk, error)) << error;

    // The entries in their order, then the v1 files; folders and the earlier
    // signature are gone.
    ZipArchive in, out;
    ASSERT_TRUE(ZipArchive::open(input, in));
    ASSERT_TRUE(ZipArchive::open(apk, out));
    std::vector<std::string> expected, got;
    // The expected order is the input's entries as they were, minus the folder entry and all of
    // META-INF (the old manifest included), then CERT.SF, CERT.RSA and MANIFEST.MF last, in that
    // order.
    for (const auto &e : in.entries())
        if (e.name != "assets/" && e.name.rfind("META-INF/", 0) != 0) expected.push_back(e.name);
    for (const char *n : {"META-INF/CERT.SF", "META-INF/CERT.RSA", "META-INF/MANIFEST.MF"})
        expected.push_back(n);
    for (const auto &e : out.entries()) got.push_back(e.name);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(out.find("assets/Game/data/pic.jpg")->method, 0) << "stored, as aapt would";
    EXPECT_EQ(out.find("lib/arm64-v8a/libgame.so")->dataOffset % 16384, 0u);

    // The signing block: on its own pages, v2, v3 and the padding pair.
    std::size_t start = 0;
    const auto pairs = signingBlockPairs(apk, &start);
    // The block must start on a 4096-byte boundary and also span a whole number of 4096-byte pages
    // up to the central directory.
    EXPECT_EQ(start % 4096, 0u);
    EXPECT_EQ((out.centralDirectoryOffset() - start) % 4096, 0u);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].first, 0x7109871au);
    EXPECT_EQ(pairs[1].first, 0xf05368c0u);
    EXPECT_EQ(pairs[2].first, 0x42726577u);
    const SchemeSigner v3 = schemeSigner(pairs[1].second, true);
    // The v3 signer claims platforms from 24 up to 0x7fffffff, although the app's minSdk is 14.
    EXPECT_EQ(v3.minSdk, 24u);
    EXPECT_EQ(v3.maxSdk, 0x7fffffffu);

    // The .SF, and the manifest's lines wrapped at 70 bytes.
    const std::string sf = textOf(entryOf(apk, "META-INF/CERT.SF"));
    // rfind at position 0 only tests that the .SF begins with this exact header.
    EXPECT_EQ(sf.rfind("Signature-Version: 1.0\r\nCreated-By: 1.0 (apkweld)\r\n"
                       "SHA1-Digest-Manifest: ",
                       0),
              0u)
        << sf;
    // This line declares that v2 and v3 signatures are also present; the blank line after it comes
    // before the first per-entry section.
    EXPECT_NE(sf.find("\r\nX-Android-APK-Signed: 2, 3\r\n\r\nName: "), std::string::npos) << sf;
    const std::string manifest = textOf(entryOf(apk, "META-INF/MANIFEST.MF"));
    const std::string nameLine = "Name: " + kLongName;
    // The name line is split at byte 70 and continued after CR LF and one space, counting bytes,
    // not characters.
    EXPECT_NE(manifest.find(nameLine.substr(0, 70) + "\r\n " + nameLine.substr(70) + "\r\n"),
              std::string::npos)
        << manifest;
    // The same input and key give the same bytes.
    Bytes again;
    ASSERT_TRUE(signApk(input, key.id, SignOptions{14}, again, error));
    // Identical output on a second run needs every step of signing to be deterministic, RSA PKCS#1
    // v1.5 signatures included.
    EXPECT_EQ(again, apk);

    // apksigner, given the same aligned APK and key, writes the same manifest.
    Bytes aligned;
    // apksigner signs the aligned input rather than the raw one, with v4 turned off, and only the
    // two manifests are compared.
    ASSERT_TRUE(alignApk(input, aligned));
    const path alignedFile = scratchFolder() / "aligned.apk", theirs = scratchFolder() / "theirs.apk";
    writeBytes(alignedFile, aligned);
    runTool("apksigner", {"sign", "--key", key.pk8.string(), "--cert", key.cert.string(),
                          "--min-sdk-version", "14", "--v4-signing-enabled", "false", "--out",
                          theirs.string(), alignedFile.string()});
    EXPECT_EQ(textOf(entryOf(readBytes(theirs), "META-INF/MANIFEST.MF")), manifest);
}

TEST(ApkweldSign, SignaturesAreOpensslsAndTheBlockPassesOpensslSmime) {
    const TestKey &key = testKey(KeyKind::Rsa2048);
    Bytes apk;
    std::string error;
    ASSERT_TRUE(signApk(unsignedBaseApk(), key.id, SignOptions{14}, apk, error)) << error;
    const path dir = scratchFolder();
    const Bytes sf = entryOf(apk, "META-INF/CERT.SF"), block = entryOf(apk, "META-INF/CERT.RSA");
    writeBytes(dir / "CERT.SF", sf);
    writeBytes(dir / "CERT.RSA", block);
    // Both openssl commands verify CERT.RSA as a detached DER signature over CERT.SF. -noverify
    // skips the certificate chain check, and -binary keeps the CR LF lines as they are.
    for (const char *command : {"smime", "cms"}) {
        const auto r = runTool("openssl", {command, "-verify", "-inform", "DER", "-in",
                                           (dir / "CERT.RSA").string(), "-content",
                                           (dir / "CERT.SF").string(), "-noverify", "-binary",
                                           "-out", (dir / "content").string()},
                               false);
        EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("Verification successful"), std::string::npos) << r.output;
    }

    // PKCS#1 v1.5 is deterministic: the signature in the block is openssl's.
    const auto mine = runTool("openssl", {"dgst", "-sha1", "-sign", key.pem.string(), "-out",
                                          (dir / "sf.sig").string(), (dir / "CERT.SF").string()});
    const Bytes expected = readBytes(dir / "sf.sig");
    ASSERT_EQ(expected.size(), 256u);
    ASSERT_GE(block.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.end() - 256))
        << "the SignerInfo ends with the signature";

    // And so are the v2 and v3 signatures over their signed data.
    const auto pairs = signingBlockPairs(apk);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "v2" : "v3");
        // The v2 and v3 signatures for this key are checked as SHA-256 with RSA, so openssl's
        // signature over the raw signed data must equal the stored one.
        const SchemeSigner s = schemeSigner(pairs[i].second, i == 1);
        writeBytes(dir / "signed-data", s.signedData);
        runTool("openssl", {"dgst", "-sha256", "-sign", key.pem.string(), "-out",
                            (dir / "sd.sig").string(), (dir / "signed-data").string()});
        EXPECT_EQ(readBytes(dir / "sd.sig"), s.signature);
    }
}

// Each bad identity or input must fail signApk with exactly the message shown.
TEST(ApkweldSign, RefusesWhatItCannotSignWith) {
    const Bytes input = unsignedBaseApk();
    SigningIdentity mismatched;
    // An RSA 2048 key paired with the RSA 4096 key's certificate.
    mismatched.key = testKey(KeyKind::Rsa2048).id.key;
    mismatched.chain = testKey(KeyKind::Rsa4096).id.chain;
    SigningIdentity noCertificate;
    noCertificate.key = testKey(KeyKind::Rsa2048).id.key;
    Bytes damaged;
    ASSERT_TRUE(alignApk(input, damaged));
    {
        ZipArchive a;
        ASSERT_TRUE(ZipArchive::open(damaged, a));
        // Flipping one bit 100 bytes into the splash image's data keeps the archive readable,
        // while its content no longer matches the CRC.
        damaged[a.find("res/drawable/splash.png")->dataOffset + 100] ^= 1;
    }
    struct Case {
        const char *what;
        const SigningIdentity &id;
        int minSdk;
        Bytes apk;
        std::string message;
    } cases[] = {
        {"EC key for old platforms", testKey(KeyKind::Ec256).id, 14, input,
         "An EC key signs only apps for Android 4.3 (API 18) and later, and this app runs from "
         "API 14. Choose a keystore with an RSA key"},
        {"certificate of another key", mismatched, 21, input,
         "The certificate of the keystore does not belong to its key"},
        {"no certificate", noCertificate, 21, input, "The key has no certificate to sign with"},
        {"not an APK", testKey(KeyKind::Rsa2048).id, 21, Bytes(100, 'x'),
         "The APK cannot be read: Not a ZIP archive, or cut short: no end of central directory "
         "record"},
        {"damaged entry", testKey(KeyKind::Rsa2048).id, 21, damaged,
         "The entry res/drawable/splash.png is damaged: its content fails its CRC check"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes apk;
        std::string error;
        EXPECT_FALSE(signApk(c.apk, c.id, SignOptions{c.minSdk}, apk, error));
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
