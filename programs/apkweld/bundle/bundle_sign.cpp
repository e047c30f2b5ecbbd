/*
 * Produces and checks a bundle's JAR signature. signBundle copies the signable entries raw and
 * builds MANIFEST.MF with a SHA-256 digest per entry. It then builds CERT.SF with digests of the
 * whole manifest and of each section, signs the .SF with the identity's key and appends the three
 * signature files. verifyBundle checks that signature and also requires the .SF to carry a SHA-256
 * manifest digest.
 */
#include "bundle/bundle_sign.h"

#include "crypto/x509.h"
#include "sign/apk_sign.h"
#include "sign/apk_signing.h"
#include "sign/apk_verify.h"
#include "zip/zip.h"

#include <algorithm>

namespace apkweld {
namespace aab {

using namespace apksig;

bool signBundle(const Bytes &unsignedBundle, const SigningIdentity &id, Bytes &signedBundle,
                std::string &error) {
    // The key must match the first certificate of the chain, since that certificate goes into the
    // signature block; an empty chain fails with the same message.
    if (id.chain.empty() || id.key.subjectPublicKeyInfo() != id.chain.front().subjectPublicKeyInfo) {
        error = "The certificate of the keystore does not belong to its key";
        return false;
    }
    ZipArchive in;
    ZipResult opened = ZipArchive::view(unsignedBundle, in);
    if (!opened) {
        error = "The bundle cannot be read: " + opened.message;
        return false;
    }
    std::vector<const ZipEntry *> kept;
    ZipWriter w;
    // Room for the copied entries plus 64 KiB for the three signature files.
    w.reserve(unsignedBundle.size() + 65536);
    for (const auto &e : in.entries()) {
        // Entries that listedInManifest rejects are neither copied nor digested; kept and the
        // writer receive the same entries in the same order, which lets digests[i] pair with
        // kept[i].
        if (!listedInManifest(e.name)) continue;
        kept.push_back(&e);
        w.addRaw(in, e);
    }
    const crypto::Hash h = crypto::Hash::Sha256;
    std::vector<Bytes> digests;
    if (!entryDigests(in, kept, h, digests, error)) return false;
    std::vector<std::pair<std::string, std::string>> sections;
    for (std::size_t i = 0; i < kept.size(); ++i)
        sections.emplace_back(kept[i]->name,
                              manifestAttribute("Name", kept[i]->name) +
                                  manifestAttribute("SHA-256-Digest", base64(digests[i])) +
                                  "\r\n");
    // Sorting the (name, section) pairs orders sections by entry name, so the manifest and .SF
    // list them in one fixed order whatever the zip order.
    std::sort(sections.begin(), sections.end());
    std::string manifest = manifestAttribute("Manifest-Version", "1.0") +
                           manifestAttribute("Created-By", "1.0 (apkweld)") + "\r\n";
    for (const auto &s : sections) manifest += s.second;
    std::string sf = manifestAttribute("Signature-Version", "1.0") +
                     manifestAttribute("Created-By", "1.0 (apkweld)") +
                     manifestAttribute("SHA-256-Digest-Manifest",
                                       base64(crypto::hash(h, manifest.data(), manifest.size()))) +
                     "\r\n";
    // Each .SF section hashes the exact manifest section text, trailing blank line included, so
    // these must be the same strings appended to manifest above.
    for (const auto &s : sections)
        sf += manifestAttribute("Name", s.first) +
              manifestAttribute("SHA-256-Digest",
                                base64(crypto::hash(h, s.second.data(), s.second.size()))) +
              "\r\n";
    Bytes signature;
    if (!crypto::sign(id.key, h, sf.data(), sf.size(), signature, error)) return false;
    const bool ec = id.key.type() == crypto::PrivateKey::Type::Ec;
    w.add("META-INF/MANIFEST.MF", Bytes(manifest.begin(), manifest.end()), true);
    w.add("META-INF/CERT.SF", Bytes(sf.begin(), sf.end()), true);
    w.add(ec ? "META-INF/CERT.EC" : "META-INF/CERT.RSA", jarSignatureBlock(id, h, signature), true);
    signedBundle = w.finish();
    if (signedBundle.empty()) {
        error = "The signed bundle cannot be laid out: " + w.error();
        return false;
    }
    return true;
}

bool verifyBundle(const Bytes &bundle, std::string &signer, std::string &error) {
    ZipArchive a;
    const ZipResult opened = ZipArchive::view(bundle, a);
    if (!opened) {
        error = "The bundle cannot be read: " + opened.message;
        return false;
    }
    Bytes der;
    if (!verifyJarSignature(a, der, error)) return false;
    // Play takes only SHA-256 signatures of a bundle.
    const ZipEntry *sf = a.find("META-INF/CERT.SF");
    Bytes text;
    if (!sf || !a.read(*sf, text, error) ||
        std::string(text.begin(), text.end()).find("SHA-256-Digest-Manifest:") ==
            std::string::npos) {
        // A read error from a.read is kept; the SHA-256 message covers a missing .SF or one
        // without the manifest digest line.
        if (error.empty()) error = "The bundle's signature is not made with SHA-256";
        return false;
    }
    Certificate cert;
    if (!parseCertificate(der, cert, error)) return false;
    signer = nameText(cert.subject);
    return true;
}

} // namespace aab
} // namespace apkweld
