// Google Play's rules as the readiness report applies them. Every rule and
// the date it holds from live here, so that a new rule of Play's is one
// edit.
#include "bundle/play_check.h"

#include <set>

namespace apkweld {
namespace aab {

namespace {

using Severity = PlayFinding::Severity;

// True only for the four ABI names listed; any other string, including an unknown or empty ABI,
// counts as not 64-bit. The 16 KB alignment check below skips every library for which this is
// false.
bool is64(const std::string &abi) {
    return abi == "arm64-v8a" || abi == "x86_64" || abi == "mips64" || abi == "riscv64";
}

// The 64-bit ABI that a 32-bit one needs beside it; empty for a 64-bit one.
std::string counterpart(const std::string &abi) {
    // A 32-bit ABI maps to the 64-bit ABI of the same family. Any other ABI gets an empty string,
    // so no pairing finding is made for it; that includes each 64-bit ABI, riscv64 and any unknown
    // name.
    if (abi == "armeabi" || abi == "armeabi-v7a") return "arm64-v8a";
    if (abi == "x86") return "x86_64";
    if (abi == "mips") return "mips64";
    return {};
}

// The permissions Play restricts to apps whose core function needs them,
// reviewed through a declaration in Play Console. An empty text is the
// SMS and call log text, or for READ_MEDIA_* the photo and video one.
struct RestrictedPermission {
    // The full permission name; playFindings matches it exactly against each permission the app
    // asks for.
    const char *name;
    // Play's rule as shown in the finding. An empty text is replaced by kSmsPlay or kMediaPlay in
    // playFindings.
    const char *play;
    // What the user can do about it. An empty text is replaced the same way, by kSmsYouCan or
    // kMediaYouCan.
    const char *youCan;
};
// Every entry that matches one of the app's permissions produces a Review finding. Each name
// appears once here, so one requested permission yields at most one finding.
const RestrictedPermission kRestricted[] = {
    {"android.permission.MANAGE_EXTERNAL_STORAGE",
     "Google Play rejects the app unless its core function needs access to all files (a file "
     "manager, a backup or antivirus app) and the All files access declaration in Play Console "
     "says so",
     "Remove the permission in the app's permissions and keep the program's files in the app's "
     "own folder, or fill in the declaration in Play Console"},
    {"android.permission.READ_SMS", "", ""},
    {"android.permission.SEND_SMS", "", ""},
    {"android.permission.RECEIVE_SMS", "", ""},
    {"android.permission.RECEIVE_MMS", "", ""},
    {"android.permission.RECEIVE_WAP_PUSH", "", ""},
    {"android.permission.READ_CALL_LOG", "", ""},
    {"android.permission.WRITE_CALL_LOG", "", ""},
    {"android.permission.PROCESS_OUTGOING_CALLS", "", ""},
    {"android.permission.ACCESS_BACKGROUND_LOCATION",
     "Google Play rejects the app unless its core function needs the location while it is not "
     "in use, shown in the location declaration and a video in Play Console",
     "Remove the permission in the app's permissions unless the app needs it so, or fill in the "
     "declaration in Play Console"},
    {"android.permission.QUERY_ALL_PACKAGES",
     "Google Play rejects the app unless its core function needs to see every installed app "
     "and the declaration in Play Console says why",
     "Remove the permission in the app's permissions, or fill in the declaration in Play "
     "Console"},
    {"android.permission.REQUEST_INSTALL_PACKAGES",
     "Google Play rejects the app unless installing other apps is its core function",
     "Remove the permission in the app's permissions, or fill in the declaration in Play "
     "Console"},
    {"android.permission.READ_MEDIA_IMAGES", "", ""},
    {"android.permission.READ_MEDIA_VIDEO", "", ""},
    {"android.permission.USE_EXACT_ALARM",
     "Google Play rejects the app unless it is an alarm clock or calendar app",
     "Remove the permission in the app's permissions (SCHEDULE_EXACT_ALARM asks the user "
     "instead), or fill in the declaration in Play Console"},
    {"android.permission.USE_FULL_SCREEN_INTENT",
     "Google Play rejects the app unless it is a calling or alarm app",
     "Remove the permission in the app's permissions, or fill in the declaration in Play "
     "Console"},
};
// Shared text for the entries with an empty play text whose name lacks READ_MEDIA_, which here are
// the SMS, MMS, WAP push and call-log ones.
constexpr const char *kSmsPlay =
    "Google Play rejects the app unless it is the phone's default SMS, phone or assistant app "
    "or one of the exceptions Play lists, declared in the Permissions declaration in Play "
    "Console";
constexpr const char *kSmsYouCan =
    "Remove the permission in the app's permissions (the program can open the messaging or "
    "phone app instead), or fill in the declaration in Play Console";
// Shared text for the READ_MEDIA_IMAGES and READ_MEDIA_VIDEO entries. playFindings picks it by
// finding READ_MEDIA_ in the name.
constexpr const char *kMediaPlay =
    "Google Play rejects the app unless its core function needs broad access to photos or "
    "videos (a gallery or editor), declared in Play Console";
constexpr const char *kMediaYouCan =
    "Remove the permission in the app's permissions and let the user pick files instead, or "
    "fill in the declaration in Play Console";

// Formats an integer laid out as yyyymmdd as "day month-name year": the last two digits are the
// day, the middle two the month, and the rest the year. The day is printed without a leading zero.
std::string date(int yyyymmdd) {
    static const char *const months[] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
    // A month outside 1..12 is printed as "?", so a malformed value cannot index past the table.
    // For example, 12345678 gives month 56 and prints "78 ? 1234".
    const int m = yyyymmdd / 100 % 100;
    return std::to_string(yyyymmdd % 100) + " " + (m >= 1 && m <= 12 ? months[m - 1] : "?") +
           " " + std::to_string(yyyymmdd / 10000);
}

} // namespace

// Runs the rule checks in a fixed order and appends one finding per problem: target API level,
// 32-bit libraries without a 64-bit twin, 16 KB alignment, restricted permissions, then the
// signature and key checks. An empty result means no rule fired.
std::vector<PlayFinding> playFindings(const PlayFacts &f) {
    std::vector<PlayFinding> out;
    // A targetSdk of 0 means the manifest names no target, so the minimum is judged instead. When
    // both are 0 the target counts as 0 and always fails the check.
    const int target = f.targetSdk ? f.targetSdk : f.minSdk;
    if (target < PlayRules::kMinimumTargetSdk)
        out.push_back(
            {Severity::Refused,
             "The app targets API level " + std::to_string(target) +
                 (f.targetSdk ? "" : " (it names no target, so its minimum counts)"),
             "Google Play refuses new apps and updates that target an API level below " +
                 std::to_string(PlayRules::kMinimumTargetSdk) + " (since " +
                 PlayRules::kMinimumTargetSdkSince + ")",
             "Build with an interpreter base APK that targets API level " +
                 std::to_string(PlayRules::kMinimumTargetSdk) +
                 " or later (the program fetches newer ones when it starts). The build never "
                 "raises the target itself: that changes how the interpreter's code behaves"});

    // Pairs of (ABI, library name) make the pairing lookup exact. For example,
    // armeabi-v7a/libfoo.so passes only if arm64-v8a/libfoo.so is present.
    std::set<std::pair<std::string, std::string>> present; // abi, name
    for (const NativeLibrary &l : f.libraries) present.insert({l.abi, l.name});
    // One finding per 32-bit library lacking its counterpart. Two 32-bit ABIs sharing a name and
    // counterpart, such as armeabi and armeabi-v7a, each give their own finding.
    for (const NativeLibrary &l : f.libraries) {
        const std::string other = counterpart(l.abi);
        if (!other.empty() && !present.count({other, l.name}))
            out.push_back({Severity::Refused,
                           "The native library " + l.abi + "/" + l.name + " is 32-bit and has no " +
                               other + " version",
                           "Google Play refuses apps whose 32-bit native code has no 64-bit "
                           "version",
                           "Add the " + other + " build of " + l.name +
                               " to the app's lib folder beside the 32-bit one"});
    }
    for (const NativeLibrary &l : f.libraries) {
        // Only 64-bit libraries are checked. One passes when its load alignment is nonzero and a
        // multiple of kPageSize. A zero alignment is read as a file that could not be parsed as a
        // 64-bit ELF, which picks the second wording below.
        if (!is64(l.abi) || (l.loadAlignment && l.loadAlignment % PlayRules::kPageSize == 0))
            continue;
        out.push_back(
            {Severity::Refused,
             "The native library " + l.abi + "/" + l.name +
                 (l.loadAlignment ? " has segments aligned to " +
                                        std::to_string(l.loadAlignment) + " bytes, not 16 KB"
                                  : " cannot be read as a 64-bit ELF library"),
             "Google Play refuses updates and new apps targeting Android 15 or later whose "
             "64-bit libraries do not support 16 KB memory pages",
             "Use a build of " + l.name +
                 " linked for 16 KB pages (Android NDK r28 or later, or the linker option "
                 "-z max-page-size=16384)"});
    }

    // The outer loop runs over the app's permissions in order, so findings follow the manifest
    // order. A permission listed twice yields two findings.
    for (const std::string &p : f.permissions) {
        for (const RestrictedPermission &r : kRestricted) {
            if (p != r.name) continue;
            const bool media = p.find("READ_MEDIA_") != std::string::npos;
            // Restricted permissions are Review rather than Refused, since a declaration in Play
            // Console can allow them.
            out.push_back({Severity::Review, "The app asks for " + p,
                           *r.play ? r.play : media ? kMediaPlay : kSmsPlay,
                           *r.youCan ? r.youCan : media ? kMediaYouCan : kSmsYouCan});
        }
    }

    // Without a signature there is no key or certificate to inspect. The function returns early
    // here, keeping any findings made so far.
    if (!f.signedFile) {
        out.push_back({Severity::Refused, "The file has no JAR signature",
                       "Google Play refuses an upload that is not signed with your upload key",
                       "Build it again with apkweld, which signs every bundle"});
        return out;
    }
    // The key size is judged only for RSA keys; other key kinds skip this check.
    if (f.rsaKey && f.keyBits < PlayRules::kMinimumRsaBits)
        out.push_back({Severity::Refused,
                       "The signing key is an RSA key of " + std::to_string(f.keyBits) + " bits",
                       "Google Play refuses upload keys of RSA under " +
                           std::to_string(PlayRules::kMinimumRsaBits) + " bits",
                       "Make a new keystore with an RSA key of 2048 bits or more in the app's "
                       "signing details, and register it as the upload key in Play Console"});
    // A certificateEnd of 0 means no end date is known, so the check is skipped. Comparing the
    // yyyymmdd integers orders dates correctly.
    if (f.certificateEnd && f.certificateEnd < PlayRules::kCertificateValidUntil)
        out.push_back({Severity::Refused,
                       "The signing certificate expires on " + date(f.certificateEnd),
                       "Google Play refuses apps signed with a certificate that expires before " +
                           date(PlayRules::kCertificateValidUntil),
                       "Make a new keystore valid for at least 25 years (10000 days) in the "
                       "app's signing details"});
    return out;
}

} // namespace aab
} // namespace apkweld
