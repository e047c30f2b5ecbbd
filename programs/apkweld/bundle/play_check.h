// Whether Google Play will take an APK or App Bundle: the readiness report.
//
// It reads what Play's checks look at (the base's manifest: target SDK and
// permissions; the native libraries; the signing certificate) into
// `PlayFacts`, then judges the facts against Play's rules, kept together in
// play_rules.cpp with the dates they hold from. Each finding says what Play
// will do and what the user can do. The build never changes what it finds
// (it never raises the target SDK: that changes how the interpreter's code
// behaves).
#pragma once

#include "base/paths.h"
#include "crypto/crypto.h"

#include <functional>
#include <string>
#include <vector>

namespace apkweld {
namespace aab {

struct NativeLibrary {
    std::string abi;  // "armeabi-v7a", "arm64-v8a"...
    std::string name; // "libgame.so"
    // For a 64-bit library: the smallest alignment of its LOAD segments,
    // 0 when it is not an ELF file apkweld can read.
    std::uint64_t loadAlignment = 0;
};

struct PlayFacts {
    bool bundle = false;
    std::string package;
    int minSdk = 1;    // android's default when uses-sdk says none
    int targetSdk = 0; // 0: none named (the platform then takes minSdk)
    std::vector<std::string> permissions; // full names, in manifest order
    std::vector<NativeLibrary> libraries;
    bool signedFile = false;
    bool rsaKey = false;
    unsigned keyBits = 0;
    int certificateEnd = 0; // the last day of validity as yyyymmdd
    std::string signer;     // the certificate's subject
};

struct PlayFinding {
    enum class Severity { Refused, Review };
    Severity severity = Severity::Refused;
    std::string what;    // what was found
    std::string play;    // what Google Play will do
    std::string youCan;  // what the user can do
};

// Reads the facts of an APK or an App Bundle (by its content, not its
// name). False, with the reason, for a file that is neither.
bool readPlayFacts(const Bytes &file, PlayFacts &facts, std::string &error);

// Play's judgement of the facts, in the order the report lists them.
std::vector<PlayFinding> playFindings(const PlayFacts &facts);

// The report as the console and the build console show it.
std::string playReport(const PlayFacts &facts, const std::vector<PlayFinding> &findings);

// apkweld --play-check FILE: prints the report; 0 when Play will take the
// file as it is (findings to review at most), 1 when it will refuse it or
// the file cannot be read.
int runPlayCheck(const fs::path &file, const std::function<void(const std::string &)> &write);

// Play's rules, in one place.
struct PlayRules {
    // The lowest target SDK Play takes for new apps and updates, and since when.
    static constexpr int kMinimumTargetSdk = 36;
    static constexpr const char *kMinimumTargetSdkSince = "31 August 2026";
    // A signing certificate must stay valid until at least this day.
    static constexpr int kCertificateValidUntil = 20331022;
    static constexpr unsigned kMinimumRsaBits = 2048;
    static constexpr std::uint64_t kPageSize = 16384;
};

// The smallest alignment of the LOAD segments of a 64-bit little-endian ELF
// file; 0 when it is not one or has none.
std::uint64_t elfLoadAlignment(const std::uint8_t *data, std::size_t size);

} // namespace aab
} // namespace apkweld
