// Signing an APK with the schemes Android checks: v1 (JAR signing:
// META-INF/MANIFEST.MF, CERT.SF and a detached PKCS#7 CERT.RSA or CERT.EC),
// and the APK Signing Block with v2 and v3, laid out as apksigner does it.
// The archive is aligned on the way (see zip.h); folders and any earlier
// signature files are left out.
#pragma once

#include "keys/keystore.h"
#include "zip/zip.h"

#include <string>

namespace apkweld {

struct SignOptions {
    int minSdk = 0; // from the manifest; 0 when unknown (signed for every version)
};

// v1 + v2 + v3. v1 digests with SHA-1 below API 18 (older platforms know
// nothing else), with SHA-256 from there; v2 and v3 with SHA-256, SHA-512
// for RSA keys over 3072 bits. EC keys (P-256) need minSdk 18.
bool signApk(const Bytes &unsignedApk, const SigningIdentity &id, const SignOptions &o,
             Bytes &signedApk, std::string &error);

// The detached PKCS#7 SignedData of a JAR signature file (.SF) over which
// `signature` was made with digest h: the certificates and one SignerInfo,
// no signed attributes, as apksigner writes it.
Bytes jarSignatureBlock(const SigningIdentity &id, crypto::Hash h, const Bytes &signature);

// One line for the verbose console: the schemes, digests and key, and the
// certificate's subject.
std::string signingSummary(const SigningIdentity &id, const SignOptions &o);

} // namespace apkweld
