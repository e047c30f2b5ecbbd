// Support of the signer's and verifier's tests: keys made once by the host's
// openssl (RSA 2048 and 4096, EC P-256), the unsigned base APK as apktool
// rebuilds it, and apksigner's judgement of an APK.
#pragma once

#include "apkweld_crypto_support.h"
#include "keys/keystore.h"
#include "zip/zip.h"

#include <string>

namespace apkweld_sign_test {

using apkweld::Bytes;
using apkweld_crypto_test::fs::path;

enum class KeyKind { Rsa2048, Rsa4096, Ec256 };

struct TestKey {
    path pem, pk8, cert; // PEM private key, PKCS#8 DER, PEM certificate
    std::string subject; // as apksigner prints it
    apkweld::SigningIdentity id;
};
// Made on first use, kept for the whole test program.
const TestKey &testKey(KeyKind kind);

// The test base APK before zipalign and apksigner, as apktool rebuilt it.
Bytes unsignedBaseApk();
// A folder for this test program's files.
path scratchFolder();

// The content of an entry; fails the test when it is missing or unreadable.
Bytes entryOf(const Bytes &apk, const std::string &name);
std::string textOf(const Bytes &b);

struct Verdict {
    int exitCode = -1;
    std::string output;
};
// apksigner verify -v --print-certs, for the platforms from minSdk on.
Verdict apksignerVerify(const path &apk, int minSdk);

} // namespace apkweld_sign_test
