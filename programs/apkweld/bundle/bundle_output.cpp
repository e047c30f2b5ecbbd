/*
 * Turns a built APK into a signed App Bundle on disk: convert, sign, verify the signature just
 * made, then write. Each stage announces itself through step before it runs, and the first failure
 * stops the chain with its reason in error.
 */
#include "bundle/bundle_output.h"

#include "bundle/bundle_sign.h"
#include "base/platform.h"
#include "bundle/bundle_writer.h"
#include "zip/zip.h"

namespace apkweld {
namespace aab {

// replace_extension swaps or appends, so "out/game.apk" and "out/game" both give "out/game.aab".
fs::path bundlePath(const fs::path &targetApk) {
    fs::path p = targetApk;
    p.replace_extension(".aab");
    return p;
}

bool writeBundleFile(const Bytes &apk, const SigningIdentity &id, const fs::path &target,
                     const std::function<void(const std::string &)> &step, std::string &summary,
                     std::string &error) {
    step("making the App Bundle");
    Bytes unsignedBundle, signedBundle;
    if (!bundleFromApk(apk, unsignedBundle, error)) return false;
    step("signing the App Bundle");
    if (!signBundle(unsignedBundle, id, signedBundle, error)) return false;
    step("verifying the App Bundle's signature");
    std::string signer;
    if (!verifyBundle(signedBundle, signer, error)) {
        error = "The signed bundle does not verify: " + error;
        return false;
    }
    ZipArchive a;
    // The summary is filled only when the signed bytes open as a zip; otherwise it stays as the
    // caller passed it.
    if (ZipArchive::view(signedBundle, a))
        summary = std::to_string(a.entries().size()) + " entries, JAR signature (SHA-256), " +
                  "signed by " + signer + "\n";
    step("writing " + displayPath(target));
    // Writing to target plus ".part" and only then replacing target leaves the previous bundle in
    // place when a write fails; the partial file is removed on either failure.
    fs::path part = target;
    part += ".part";
    std::error_code ec;
    if (!writeFile(part, signedBundle)) {
        error = writeFailure(part);
        fs::remove(part, ec);
        return false;
    }
    if (!replaceFile(part, target)) {
        fs::remove(part, ec);
        error = "The bundle cannot be written. Close any program that uses it, then build "
                "again. Not written: " +
                displayPath(target);
        return false;
    }
    return true;
}

} // namespace aab
} // namespace apkweld
