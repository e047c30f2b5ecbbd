// Our own check of an APK we signed, run after every build in place of
// apksigner verify: the alignment of every stored entry, v1 (every entry's
// digest in MANIFEST.MF, the .SF over it, the PKCS#7 signature over the
// .SF), v2 and v3 (the content digest over the whole file and the signature
// over the signed data), and the same certificate in all three. It is strict
// about the layout apkweld writes: a signing block on a page of its own,
// nothing in it but v2, v3 and zero padding, so that no byte of the file can
// change without the check failing.
#pragma once

#include "zip/zip.h"

#include <filesystem>
#include <string>

namespace apkweld {

struct VerifyResult {
    bool ok = false;
    std::string message;
    std::string signer; // the certificate's subject, when it verified
    explicit operator bool() const { return ok; }
};

namespace apksig {
struct WrittenDigests;
}

VerifyResult verifyApk(const Bytes &apk);
// The same over an APK in memory (a mapped file). `known`: what the signer
// digested of these same bytes as it wrote them; taken where the entry or
// chunk it names is the one found here, everything else digested anew.
VerifyResult verifyApk(const std::uint8_t *apk, std::size_t size,
                       const apksig::WrittenDigests *known = nullptr);

// The JAR signature alone, of an archive that is not an APK (an App Bundle):
// as the v1 check of verifyApk, without asking for the APK schemes. The
// signer's certificate (DER) goes to certificate.
bool verifyJarSignature(const ZipArchive &a, Bytes &certificate, std::string &error);

// Verifies apk while another thread writes it to file (both only read it),
// as a build does beside its output; written says whether the whole file was
// written. The caller keeps the file only when both succeeded. Without a
// second thread the file is written after the check.
VerifyResult verifyWhileWriting(const Bytes &apk, const std::filesystem::path &file,
                                bool &written);

} // namespace apkweld
