// The readiness report for Google Play: the table of findings for the
// facts Play looks at, the ELF reader of the 16 KB check, and the report of
// APKs and bundles built by apkweld (target SDK, permissions, libraries and
// the signing key as keytool makes it).
#include "apkweld_e2e_support.h"

#include "bundle/play_check.h"

#include <gtest/gtest.h>

using namespace apkweld_e2e;
using apkweld::aab::NativeLibrary;
using apkweld::aab::PlayFacts;
using apkweld::aab::PlayFinding;

namespace {

// Facts that Play takes as they are: a target of the minimum, a 2048-bit
// RSA key valid until 2050, 64-bit libraries aligned to 16 KB.
PlayFacts ready() {
    // Dates are yyyymmdd integers, so 20500101 is read as 1 January 2050, just as 20331021 is
    // shown below as "21 October 2033". A targetSdk of 36 is Play's minimum, because 35 is refused
    // and 37 passes.
    PlayFacts f;
    f.package = "com.nuv.game";
    f.minSdk = 21;
    f.targetSdk = 36;
    f.signedFile = true;
    f.rsaKey = true;
    f.keyBits = 2048;
    f.certificateEnd = 20500101;
    f.signer = "CN=Me";
    return f;
}

// One finding's severity and the start of what it says was found.
std::string summary(const std::vector<PlayFinding> &findings) {
    // Only Refused is labelled "refused: "; every other severity is labelled "review: ". Lines
    // follow the order of the findings, so an expected string also fixes that order. Each finding
    // must also carry some text for what Play does and what the user can do.
    std::string out;
    for (const auto &x : findings) {
        out += std::string(x.severity == PlayFinding::Severity::Refused ? "refused: " : "review: ") +
               x.what + "\n";
        EXPECT_FALSE(x.play.empty()) << x.what;
        EXPECT_FALSE(x.youCan.empty()) << x.what;
    }
    return out;
}

} // namespace

// Each case starts from ready(), applies one change and compares every finding at once through
// summary(), so an empty expected string means the change must produce no finding. The two
// certificate cases fix Play's date: an end of 20331021 is refused, while 20331022 passes. The
// "several at once" case shows that findings come out in a fixed order (target, permissions, key,
// certificate), whatever order the facts were changed in.
TEST(ApkweldPlayCheck, FindingsForTheFacts) {
    struct Case {
        const char *what;
        std::function<void(PlayFacts &)> change;
        const char *findings;
    };
    const std::vector<Case> cases = {
        {"nothing to find", [](PlayFacts &) {}, ""},
        {"a target one below the minimum", [](PlayFacts &f) { f.targetSdk = 35; },
         "refused: The app targets API level 35\n"},
        {"no target: the minimum counts", [](PlayFacts &f) { f.targetSdk = 0; },
         "refused: The app targets API level 21 (it names no target, so its minimum counts)\n"},
        {"a later target is fine", [](PlayFacts &f) { f.targetSdk = 37; }, ""},
        {"32-bit library with its 64-bit one",
         [](PlayFacts &f) {
             // Each library is given as ABI, file name and the alignment its ELF reader found. The
             // 32-bit entry gets 0 and draws no alignment finding, because its arm64-v8a twin of
             // the same name is present.
             f.libraries = {{"armeabi-v7a", "libx.so", 0}, {"arm64-v8a", "libx.so", 16384}};
         },
         ""},
        {"32-bit library alone",
         [](PlayFacts &f) { f.libraries = {{"armeabi-v7a", "libx.so", 0}}; },
         "refused: The native library armeabi-v7a/libx.so is 32-bit and has no arm64-v8a version\n"},
        {"x86 beside another library's x86_64",
         [](PlayFacts &f) { f.libraries = {{"x86", "liba.so", 0}, {"x86_64", "libb.so", 65536}}; },
         "refused: The native library x86/liba.so is 32-bit and has no x86_64 version\n"},
        {"64-bit library aligned to 4 KB",
         [](PlayFacts &f) { f.libraries = {{"arm64-v8a", "libx.so", 4096}}; },
         "refused: The native library arm64-v8a/libx.so has segments aligned to 4096 bytes, not 16 KB\n"},
        {"64-bit file that is no ELF library",
         [](PlayFacts &f) { f.libraries = {{"x86_64", "libx.so", 0}}; },
         "refused: The native library x86_64/libx.so cannot be read as a 64-bit ELF library\n"},
        {"all files access",
         [](PlayFacts &f) { f.permissions = {"android.permission.MANAGE_EXTERNAL_STORAGE"}; },
         "review: The app asks for android.permission.MANAGE_EXTERNAL_STORAGE\n"},
        {"SMS, photos and an ordinary permission",
         [](PlayFacts &f) {
             // INTERNET draws no finding, so only the two sensitive permissions appear, in the
             // order they were listed.
             f.permissions = {"android.permission.INTERNET", "android.permission.SEND_SMS",
                              "android.permission.READ_MEDIA_IMAGES"};
         },
         "review: The app asks for android.permission.SEND_SMS\n"
         "review: The app asks for android.permission.READ_MEDIA_IMAGES\n"},
        {"RSA 1024", [](PlayFacts &f) { f.keyBits = 1024; },
         "refused: The signing key is an RSA key of 1024 bits\n"},
        {"EC key (no RSA rule)", [](PlayFacts &f) { f.rsaKey = false, f.keyBits = 256; }, ""},
        {"certificate ending the day before Play's date",
         [](PlayFacts &f) { f.certificateEnd = 20331021; },
         "refused: The signing certificate expires on 21 October 2033\n"},
        {"certificate ending on Play's date", [](PlayFacts &f) { f.certificateEnd = 20331022; }, ""},
        {"not signed", [](PlayFacts &f) { f.signedFile = false; },
         "refused: The file has no JAR signature\n"},
        {"several at once",
         [](PlayFacts &f) {
             // A target of 29, a 1024-bit key and a 2027 end date are each refused, while
             // QUERY_ALL_PACKAGES only asks for review.
             f.targetSdk = 29;
             f.keyBits = 1024;
             f.certificateEnd = 20270101;
             f.permissions = {"android.permission.QUERY_ALL_PACKAGES"};
         },
         "refused: The app targets API level 29\n"
         "review: The app asks for android.permission.QUERY_ALL_PACKAGES\n"
         "refused: The signing key is an RSA key of 1024 bits\n"
         "refused: The signing certificate expires on 1 January 2027\n"},
    };
    // ready() is called again for each case, so no change carries over into the next case.
    for (const Case &c : cases) {
        PlayFacts f = ready();
        c.change(f);
        EXPECT_EQ(summary(apkweld::aab::playFindings(f)), c.findings) << c.what;
    }
    // The target finding names Play's minimum and its date, and never
    // offers to raise the target in the build.
    PlayFacts old = ready();
    // The only fault is an old target, which gives exactly one finding whose texts can be checked.
    old.targetSdk = 30;
    const auto findings = apkweld::aab::playFindings(old);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].play.find("below 36 (since 31 August 2026)"), std::string::npos)
        << findings[0].play;
    EXPECT_NE(findings[0].youCan.find("never raises the target"), std::string::npos);
}

namespace {

// A 64-bit little-endian ELF header with program headers of the given
// types and alignments.
apkweld::Bytes elf(std::vector<std::pair<std::uint32_t, std::uint64_t>> segments,
                   std::uint8_t elfClass = 2) {
    // The buffer holds a 64-byte file header plus 56 bytes for each program header. It is
    // zero-filled, so every field not set below stays 0.
    apkweld::Bytes b(64 + 56 * segments.size(), 0);
    // These are the ELF magic bytes, then the class at byte 4 (2 is 64-bit, 1 is 32-bit) and the
    // data encoding at byte 5 (1 is little-endian).
    b[0] = 0x7f, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = elfClass, b[5] = 1;
    b[0x20] = 64;       // e_phoff
    b[0x36] = 56;       // e_phentsize
    // e_phnum is written as one byte here, so this helper handles at most 255 segments.
    b[0x38] = static_cast<std::uint8_t>(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::size_t at = 64 + 56 * i;
        // p_type sits at the start of each 64-bit program header and p_align at offset 48. The
        // alignment is written little-endian one byte at a time, for example 16384 becomes 00 40
        // 00 00 00 00 00 00.
        b[at] = static_cast<std::uint8_t>(segments[i].first);
        for (int k = 0; k < 8; ++k)
            b[at + 48 + k] = static_cast<std::uint8_t>(segments[i].second >> (8 * k));
    }
    return b;
}

} // namespace

// Only type-1 (LOAD) headers count, and the smallest alignment among them is the result. With no
// LOAD segment, a 32-bit class, no magic, or headers running past the file, the result is 0. An
// alignment of 0 is reported as 1, as ELF treats both as no alignment.
TEST(ApkweldPlayCheck, LoadSegmentAlignment) {
    struct Case {
        const char *what;
        apkweld::Bytes file;
        std::uint64_t alignment;
    };
    const std::vector<Case> cases = {
        {"two LOAD segments of 16 KB", elf({{1, 16384}, {1, 16384}}), 16384},
        {"the smallest LOAD counts", elf({{1, 65536}, {1, 4096}}), 4096},
        {"other segments do not count", elf({{6, 8}, {1, 16384}, {2, 8}}), 16384},
        {"no LOAD segment", elf({{2, 8}}), 0},
        {"an alignment of 0 is none", elf({{1, 0}}), 1},
        {"a 32-bit ELF file", elf({{1, 16384}}, 1), 0},
        {"not ELF", apkweld::Bytes(100, 'x'), 0},
        {"headers past the end", [] {
             // Setting e_phnum to 9 claims 9 × 56 bytes of headers after offset 64, far beyond the
             // file's 120 bytes, so the reader must give 0.
             auto b = elf({{1, 16384}});
             b[0x38] = 9;
             return b;
         }(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(apkweld::aab::elfLoadAlignment(c.file.data(), c.file.size()), c.alignment)
            << c.what;
}

// The report of what apkweld builds from the test base APK (which targets
// API 29): the same findings for the APK and the bundle, with the
// permission and the key of the script.
TEST(ApkweldPlayCheck, ReportOfBuiltApkAndBundle) {
    // A 1024-bit key valid for 365 days yields both the RSA-size finding and the certificate-date
    // finding.
    Sandbox box;
    const fs::path keystore = box.home / "old.jks";
    int rc = -1;
    const std::string made = tool("keytool", {"-genkeypair", "-keyalg", "RSA", "-keysize", "1024",
                                              "-keystore", keystore.string(), "-alias", "old",
                                              "-storepass", "pass1234", "-keypass", "pass1234",
                                              "-validity", "365", "-dname", "CN=Old Key"},
                                  &rc);
    ASSERT_EQ(rc, 0) << made;
    const std::string script = (box.home / "Check.xml").string();
    // The file begins with the ELF magic byte and "ELF" but is not a real library. It is copied
    // under armeabi-v7a, so it draws the 32-bit finding.
    box.put("lib.so", "\x7f" "ELF not really");
    // The local folder is the sandbox home, so the script names lib.so and old.jks relative to it.
    box.put("Check.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<set_local_folder path=\"" +
                             box.home.string() + "/\" />\n<use_base_apk source=\"" +
                             baseApk().string() + R"(" target="Check.apk">
    <copy_file source="lib.so" target="lib/armeabi-v7a/libgame.so" />
    <modify_manifest><add_permission name="MANAGE_EXTERNAL_STORAGE" /></modify_manifest>
    <sign_with certificate="old.jks" password="pass1234" />
</use_base_apk>
)");
    // One script is built twice, first as an APK and then as a bundle, so the two reports can be
    // compared.
    ASSERT_EQ(runApkweldWith({script}).exitCode, 0);
    ASSERT_EQ(runApkweldWith({"--output-format", "aab", script}).exitCode, 0);
    std::string reports[2];
    int i = 0;
    for (const char *name : {"Check.apk", "Check.aab"}) {
        // --play-check exits with 1 when Play would refuse something.
        const ToolRun run = runApkweldWith({"--play-check", (box.home / name).string()});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        ASSERT_GE(run.lines.size(), 2u) << run.output;
        EXPECT_EQ(run.lines[0], "Google Play readiness of " + (box.home / name).string());
        auto has = [&](const std::string &part) {
            return run.output.find(part) != std::string::npos;
        };
        // The package name and both SDK levels come from the base APK; the signer comes from the
        // keystore made above.
        EXPECT_TRUE(has("of com.nuv.basic: target SDK 29, minimum SDK 14, signed by CN=Old Key"))
            << run.output;
        EXPECT_TRUE(has("Refused: The app targets API level 29\n")) << run.output;
        EXPECT_TRUE(has("Refused: The native library armeabi-v7a/libgame.so is 32-bit")) << run.output;
        EXPECT_TRUE(has("Review: The app asks for android.permission.MANAGE_EXTERNAL_STORAGE\n"))
            << run.output;
        EXPECT_TRUE(has("Refused: The signing key is an RSA key of 1024 bits\n")) << run.output;
        EXPECT_TRUE(has("Refused: The signing certificate expires on ")) << run.output;
        // Four findings are refused (target, 32-bit library, key size, certificate date). The
        // permission finding only asks for review and is not counted.
        EXPECT_TRUE(has("Not ready for Google Play: 4 findings that Play refuses\n")) << run.output;
        // Past the first line (the kind of file), the two reports agree.
        reports[i++] = run.output.substr(run.output.find(" of com.nuv.basic"));
    }
    EXPECT_EQ(reports[0], reports[1]);
    // Passing the script itself checks that a file which is neither kind is rejected with exit
    // code 1.
    const ToolRun junk = runApkweldWith({"--play-check", script});
    EXPECT_EQ(junk.exitCode, 1);
    EXPECT_NE(junk.output.find("neither an APK nor an App Bundle"), std::string::npos) << junk.output;
}
