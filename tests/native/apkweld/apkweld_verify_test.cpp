// Our own verification: it accepts what apksigner signs the same way, and
// one flipped byte anywhere in an APK we signed fails it (and apksigner,
// wherever apksigner looks).
#include "apkweld_sign_support.h"

#include "sign/apk_sign.h"
#include "sign/apk_signing.h"
#include "sign/apk_verify.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace apkweld;
using namespace apkweld_sign_test;
using apkweld_crypto_test::readBytes;
using apkweld_crypto_test::runTool;
using apkweld_crypto_test::writeBytes;

namespace {

// Checks verifyApk against apksigner in three ways. It must accept both the base APK signed by
// apksigner and an APK signed by apkweld with the RSA test key. It must fail once any single byte
// of an apkweld-signed APK is flipped. It must refuse, with a fixed message, APKs lacking v2 or v3
// signatures, with a compressed resources.arsc, or with resources.arsc misaligned. signedBase
// signs the unsigned base with SignOptions{14}; a failure is recorded by EXPECT_TRUE, and whatever
// apk then holds is returned. find locates byte runs, so the flip test can reach places inside the
// signing block that it derives from the central directory offset.
Bytes signedBase() {
    Bytes apk;
    std::string error;
    EXPECT_TRUE(signApk(unsignedBaseApk(), testKey(KeyKind::Rsa2048).id, SignOptions{14}, apk, error))
        << error;
    return apk;
}

// The search starts at from, which must not exceed haystack.size(). A miss records a failure and
// returns haystack.size(), so offsets built on a miss land past the end and are caught by the
// ASSERT_LT below.
std::size_t find(const Bytes &haystack, const Bytes &needle, std::size_t from = 0) {
    auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(),
                          needle.begin(), needle.end());
    EXPECT_NE(it, haystack.end()) << "not found";
    return static_cast<std::size_t>(it - haystack.begin());
}

TEST(ApkweldVerify, AcceptsWhatApksignerSigned) {
    const Bytes base = readBytes(path(TANSY_BINARY_DIR) / "tools/Basic.apk");
    const VerifyResult r = verifyApk(base);
    EXPECT_TRUE(r) << r.message;
    EXPECT_EQ(r.signer, "CN=NUV-BASIC test base");
    // Beyond the apksigner-signed base, the signer reported for apkweld's own signature must be
    // the subject of the key's certificate.
    const VerifyResult ours = verifyApk(signedBase());
    EXPECT_TRUE(ours) << ours.message;
    EXPECT_EQ(ours.signer, testKey(KeyKind::Rsa2048).subject);
}

TEST(ApkweldVerify, OneFlippedByteAnywhereFails) {
    const Bytes apk = signedBase();
    ASSERT_TRUE(verifyApk(apk));
    ZipArchive a;
    ASSERT_TRUE(ZipArchive::open(apk, a));
    const std::size_t cd = a.centralDirectoryOffset(), end = a.endRecordOffset();
    std::uint64_t blockSize = 0;
    // The block's trailing size is the 8 bytes found 24 bytes before the central directory. The
    // block starts size + 8 bytes before cd, because that size leaves out the leading size field.
    // For example, a size of 4088 puts block 4096 bytes before cd.
    LeReader(apk.data() + cd - 24, 8).u64(blockSize);
    const std::size_t block = cd - static_cast<std::size_t>(blockSize) - 8;
    const ZipEntry &arsc = *a.find("resources.arsc"), &dex = *a.find("classes.dex"),
                   &manifest = *a.find("AndroidManifest.xml"), &sf = *a.find("META-INF/CERT.SF"),
                   &rsa = *a.find("META-INF/CERT.RSA"), &mf = *a.find("META-INF/MANIFEST.MF");
    const TestKey &key = testKey(KeyKind::Rsa2048);
    const Bytes &cert = key.id.chain.front().der;
    // v2 is taken 20 bytes into the block. v3 is the second copy of the certificate's DER after
    // v2, searched from one past the first copy, which belongs to the v2 signer.
    const std::size_t v2 = block + 8 + 12, v3 = find(apk, cert, find(apk, cert, v2) + 1);
    // padding is the offset just past the first match of these four bytes at or after the block
    // start; the padding-pair flip lands 100 bytes beyond it.
    const std::size_t padding = find(apk, Bytes{0x77, 0x65, 0x72, 0x42}, block) + 4;
    // Each offset is tied to an entry or a block boundary computed above, so positions follow the
    // layout rather than fixed numbers.
    struct Position {
        const char *what;
        std::size_t offset;
        // Asked of apksigner too (a sample: each run starts a Java VM).
        // apksigner reads no byte of the padding pair, whose zeros only we check.
        bool apksignerToo;
    } positions[] = {
        {"stored entry data", static_cast<std::size_t>(arsc.dataOffset) + 10, true},
        {"deflated entry data", static_cast<std::size_t>(dex.dataOffset) + 5, true},
        {"local header name", static_cast<std::size_t>(manifest.localHeaderOffset) + 31, true},
        {"local header time", static_cast<std::size_t>(manifest.localHeaderOffset) + 10, false},
        {"alignment padding", static_cast<std::size_t>(arsc.dataOffset) - 1, false},
        {"MANIFEST.MF", static_cast<std::size_t>(mf.dataOffset) + 7, false},
        {"CERT.SF", static_cast<std::size_t>(sf.dataOffset) + 7, true},
        {"CERT.RSA", static_cast<std::size_t>(rsa.dataOffset + rsa.compressedSize) - 3, true},
        {"zeros before the signing block", block - 1, true},
        {"signing block size", block + 2, false},
        {"v2 content digest", v2 + 30, true},
        {"v2 certificate", find(apk, cert, v2) + 200, false},
        {"v3 certificate", v3 + 200, true},
        {"v3 signature", v3 + cert.size() + 60, true},
        {"padding pair", padding + 100, false},
        {"signing block magic", cd - 5, false},
        {"central directory", cd + 16, true},
        {"end record", end + 12, true},
    };
    for (const Position &p : positions) {
        SCOPED_TRACE(p.what);
        // Guards against an offset built on a failed find, which would index past the end.
        ASSERT_LT(p.offset, apk.size());
        // Each flip works on a fresh copy, so only one byte ever differs from the signed APK; a
        // refusal must also carry a message.
        Bytes flipped = apk;
        flipped[p.offset] ^= 0x10;
        const VerifyResult r = verifyApk(flipped);
        EXPECT_FALSE(r) << "offset " << p.offset;
        EXPECT_FALSE(r.message.empty());
        if (!p.apksignerToo) continue;
        const path file = scratchFolder() / "flipped.apk";
        writeBytes(file, flipped);
        EXPECT_NE(apksignerVerify(file, 14).exitCode, 0) << "offset " << p.offset;
    }
    // And a byte every 37 over the whole file.
    std::size_t passed = 0;
    // The sweep uses XOR 0x01 where the named positions used 0x10; stepping by 37 spreads the
    // flips across entries, the signing block and the directory records.
    for (std::size_t at = 0; at < apk.size(); at += 37) {
        Bytes flipped = apk;
        flipped[at] ^= 0x01;
        // The comma expression counts the flip and reports its offset in the same branch; passed
        // then states the total.
        if (verifyApk(flipped)) ++passed, ADD_FAILURE() << "a flip at " << at << " verified";
    }
    EXPECT_EQ(passed, 0u);
}

TEST(ApkweldVerify, RefusesWhatIsNotSignedAsApkweldSigns) {
    const TestKey &key = testKey(KeyKind::Rsa2048);
    Bytes aligned;
    // The aligned, unsigned base is the common input: apksigner signs it below, and it also serves
    // as the unsigned case.
    ASSERT_TRUE(alignApk(unsignedBaseApk(), aligned));
    const path alignedFile = scratchFolder() / "aligned.apk";
    writeBytes(alignedFile, aligned);
    // apksigner with schemes left out: a stripped signature looks so.
    auto apksigner = [&](const std::string &name, std::vector<std::string> schemes) {
        const path out = scratchFolder() / name;
        std::vector<std::string> args{"sign", "--key", key.pk8.string(), "--cert", key.cert.string()};
        args.insert(args.end(), schemes.begin(), schemes.end());
        for (const std::string &a : {std::string("--out"), out.string(), alignedFile.string()})
            args.push_back(a);
        runTool("apksigner", args);
        return readBytes(out);
    };
    ZipWriter compressedTable;
    {
        ZipArchive in;
        ASSERT_TRUE(ZipArchive::open(aligned, in));
        for (const auto &e : in.entries()) {
            Bytes content;
            std::string error;
            ASSERT_TRUE(in.read(e, content, error));
            // Every entry is re-added, compressed when it is resources.arsc or was deflated
            // before, so the only method that changes is the table's, from stored to deflated.
            compressedTable.add(e.name, content, e.name == "resources.arsc" || e.method == 8);
        }
    }
    Bytes misaligned = aligned;
    {
        // The first stored entry's data one byte earlier, on its padding.
        ZipArchive in;
        ASSERT_TRUE(ZipArchive::open(misaligned, in));
        const ZipEntry &e = in.entries().front();
        ASSERT_EQ(e.name, "resources.arsc");
        // Offset 28 of a local header is its extra field length. Lowering it by one makes the
        // entry's data start one byte earlier, which breaks the 4-byte alignment it had. The check
        // above 6 keeps the length from dropping below 6 after the decrement.
        const std::size_t extra = static_cast<std::size_t>(e.localHeaderOffset) + 28;
        ASSERT_GT(misaligned[extra], 6);
        misaligned[extra] -= 1;
    }
    struct Case {
        const char *what;
        Bytes apk;
        std::string message;
    } cases[] = {
        {"unsigned", aligned, "The APK has no signing block (no v2 and v3 signatures)"},
        {"v1 only", apksigner("v1.apk", {"--v2-signing-enabled", "false", "--v3-signing-enabled", "false"}),
         "The APK has no signing block (no v2 and v3 signatures)"},
        {"v3 stripped", apksigner("v12.apk", {"--v3-signing-enabled", "false"}),
         "The APK has no v3 signature"},
        {"compressed resources.arsc", compressedTable.finish(),
         "resources.arsc is compressed; Android 11 and later install only an APK that stores it"},
        {"misaligned", misaligned, "The stored entry resources.arsc is not aligned to 4 bytes"},
    };
    // Each case must fail with exactly its message. unsigned and v1 only share one message, since
    // neither has a signing block.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const VerifyResult r = verifyApk(c.apk);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
    }
}

} // namespace
