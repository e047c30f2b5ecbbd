// Signing an App Bundle: a JAR signature (META-INF/MANIFEST.MF, CERT.SF and
// CERT.RSA or CERT.EC) with SHA-256 digests whatever the app's minimum SDK
// (Google Play refuses bundles signed with SHA-1), and no APK Signing Block
// (a bundle is not installed; the APKs made from it are signed again).
#pragma once

#include "keys/keystore.h"

#include <string>

namespace apkweld {
namespace aab {

bool signBundle(const Bytes &unsignedBundle, const SigningIdentity &id, Bytes &signedBundle,
                std::string &error);

// Checks a bundle's JAR signature: the PKCS#7 signature over the .SF by the
// certificate it carries, the manifest's digest and each section's, and
// every entry's SHA-256 digest against MANIFEST.MF; every entry listed.
// `signer` receives the certificate's subject.
bool verifyBundle(const Bytes &bundle, std::string &signer, std::string &error);

} // namespace aab
} // namespace apkweld
