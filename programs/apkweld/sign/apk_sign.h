// Signing an APK with the schemes Android checks: v1 (JAR signing:
// META-INF/MANIFEST.MF, CERT.SF and a detached PKCS#7 CERT.RSA or CERT.EC),
// and the APK Signing Block with v2 and v3, laid out as apksigner does it.
// The archive is aligned on the way (see zip.h); folders and any earlier
// signature files are left out.
#pragma once

#include "crypto/x509.h"
#include "zip/zip.h"
#include "base/mapped_file.h"
#include "base/paths.h"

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

namespace apksig {
struct WrittenDigests;
}

// Where the signer lays the signed APK out, in order, and reads back what
// it wrote (a file, or a buffer).
class ApkOutput : public ZipSink {
  public:
    // `size` bytes written from `offset` on, as they are now; valid until
    // the next call. Null when they cannot be read back.
    virtual const std::uint8_t *written(std::size_t offset, std::size_t size) = 0;
};

// An APK file written as it is laid out, in large blocks, and read back
// through a mapping: what the digests are made of is what was written.
class FileApkOutput : public ApkOutput {
  public:
    bool open(const fs::path &p);
    bool append(const std::uint8_t *data, std::size_t size) override;
    const std::uint8_t *written(std::size_t offset, std::size_t size) override;
    // Unmaps and closes; false when any write failed (writeFailure says why).
    bool close();

  private:
    fs::path path_;
    FileWriter file_;
    MappedFile map_;
};

// The same from the entries of an APK (folders and earlier signature files
// are left out), laid out once straight into `out`. Every digest is made
// once, from the bytes written: the entries inflated once for their v1
// digest and CRC, the v2/v3 chunks digested once for both schemes;
// `digests` keeps them for the verifier.
bool signApkTo(const std::vector<ZipItem> &entries, const SigningIdentity &id,
               const SignOptions &o, ApkOutput &out, apksig::WrittenDigests &digests,
               std::string &error);

// The detached PKCS#7 SignedData of a JAR signature file (.SF) over which
// `signature` was made with digest h: the certificates and one SignerInfo,
// no signed attributes, as apksigner writes it.
Bytes jarSignatureBlock(const SigningIdentity &id, crypto::Hash h, const Bytes &signature);

// One line for the verbose console: the schemes, digests and key, and the
// certificate's subject.
std::string signingSummary(const SigningIdentity &id, const SignOptions &o);

} // namespace apkweld
