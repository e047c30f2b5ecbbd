#include "sign/apk_sign.h"

#include "sign/apk_signing.h"
#include "crypto/der.h"
#include "crypto/x509.h"

#include <algorithm>
#include <map>

namespace apkweld {

namespace {

using namespace apksig;

// The name of our signature files in META-INF.
constexpr const char *kSignerName = "CERT";

crypto::Hash v1Hash(const SignOptions &o) {
    return o.minSdk < 18 ? crypto::Hash::Sha1 : crypto::Hash::Sha256;
}
const char *v1DigestName(crypto::Hash h) { return h == crypto::Hash::Sha1 ? "SHA1" : "SHA-256"; }

// The v2/v3 signature algorithm for a key, and its digest.
std::uint32_t blockAlgorithm(const crypto::PrivateKey &key) {
    if (key.type() == crypto::PrivateKey::Type::Ec) return kEcdsaSha256;
    return key.bits() <= 3072 ? kRsaPkcs1Sha256 : kRsaPkcs1Sha512;
}

bool checkIdentity(const SigningIdentity &id, const SignOptions &o, std::string &error) {
    if (id.chain.empty()) {
        error = "The key has no certificate to sign with";
        return false;
    }
    if (id.key.subjectPublicKeyInfo() != id.chain.front().subjectPublicKeyInfo) {
        error = "The certificate of the keystore does not belong to its key";
        return false;
    }
    if (id.key.type() == crypto::PrivateKey::Type::Ec) {
        if (id.key.bits() != 256) {
            error = "The key is an EC key of " + std::to_string(id.key.bits()) +
                    " bits; only EC keys on the P-256 curve and RSA keys can sign an APK here";
            return false;
        }
        if (o.minSdk < 18) {
            error = "An EC key signs only apps for Android 4.3 (API 18) and later, and this app "
                    "runs from API " +
                    std::to_string(o.minSdk) + ". Choose a keystore with an RSA key";
            return false;
        }
    }
    return true;
}

Bytes textBytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

// The detached PKCS#7 SignedData of the .SF, as apksigner writes it: no
// signed attributes, the certificates, one SignerInfo.
Bytes signatureBlock(const SigningIdentity &id, crypto::Hash h, const Bytes &signature) {
    const Certificate &cert = id.chain.front();
    const Bytes digestAlgorithm = der::sequence({der::oid(crypto::hashOid(h)), der::null()});
    const bool ec = id.key.type() == crypto::PrivateKey::Type::Ec;
    const Bytes signatureAlgorithm = der::sequence(
        {der::oid(ec ? crypto::kOidEcPublicKey : crypto::kOidRsaEncryption), der::null()});
    std::vector<Bytes> certs;
    for (const auto &c : id.chain) certs.push_back(c.der);
    Bytes certSet = der::set(certs); // SET OF, sorted; its tag becomes [0] IMPLICIT
    certSet[0] = der::contextTag(0, true);
    const Bytes issuerAndSerial = der::sequence({cert.issuer, cert.serialNumber});
    const Bytes signerInfo = der::sequence({der::integer(1), issuerAndSerial, digestAlgorithm,
                                            signatureAlgorithm, der::octetString(signature)});
    const Bytes signedData = der::sequence(
        {der::integer(1), der::set({digestAlgorithm}),
         der::sequence({der::oid("1.2.840.113549.1.7.1")}), certSet, der::set({signerInfo})});
    return der::sequence({der::oid("1.2.840.113549.1.7.2"), der::explicitContext(0, signedData)});
}

struct V1Files {
    Bytes manifest, signatureFile, signatureBlock;
};

bool signV1(const ZipArchive &a, const std::vector<const ZipEntry *> &entries,
            const SigningIdentity &id, const SignOptions &o, V1Files &out, std::string &error) {
    const crypto::Hash h = v1Hash(o);
    const std::string digestName = std::string(v1DigestName(h)) + "-Digest";
    std::vector<Bytes> digests;
    if (!entryDigests(a, entries, h, digests, error)) return false;
    std::vector<std::pair<std::string, std::string>> sections; // name, section text
    for (std::size_t i = 0; i < entries.size(); ++i)
        sections.emplace_back(entries[i]->name,
                              manifestAttribute("Name", entries[i]->name) +
                                  manifestAttribute(digestName, base64(digests[i])) + "\r\n");
    std::sort(sections.begin(), sections.end());
    std::string manifest = manifestAttribute("Manifest-Version", "1.0") + "\r\n";
    for (const auto &s : sections) manifest += s.second;

    std::string sf = manifestAttribute("Signature-Version", "1.0") +
                     manifestAttribute("Created-By", "1.0 (apkweld)") +
                     manifestAttribute(digestName + "-Manifest",
                                       base64(crypto::hash(h, manifest.data(), manifest.size()))) +
                     manifestAttribute("X-Android-APK-Signed", "2, 3") + "\r\n";
    for (const auto &s : sections) {
        const Bytes digest = crypto::hash(h, s.second.data(), s.second.size());
        sf += manifestAttribute("Name", s.first) + manifestAttribute(digestName, base64(digest)) +
              "\r\n";
    }
    // Android up to 1.6 fails on a signature file whose size is a multiple of 1024.
    if (sf.size() % 1024 == 0) sf += "\r\n";

    Bytes signature;
    if (!crypto::sign(id.key, h, sf.data(), sf.size(), signature, error)) return false;
    out.manifest = textBytes(manifest);
    out.signatureFile = textBytes(sf);
    out.signatureBlock = signatureBlock(id, h, signature);
    return true;
}

Bytes prefixed(const Bytes &b) {
    Bytes out;
    putPrefixed(out, b);
    return out;
}

// One signer of a v2 (v3 false) or v3 block over the content digest.
bool schemeBlock(bool v3, const SigningIdentity &id, std::uint32_t algorithm, const Bytes &digest,
                 Bytes &block, std::string &error) {
    Bytes digests, certs, attributes, signedData;
    Bytes pair;
    putU32(pair, algorithm);
    putPrefixed(pair, digest);
    putPrefixed(digests, pair);
    for (const auto &c : id.chain) putPrefixed(certs, c.der);
    if (!v3) {
        Bytes attribute;
        putU32(attribute, kStrippingProtectionId);
        putU32(attribute, 3);
        putPrefixed(attributes, attribute);
    }
    putPrefixed(signedData, digests);
    putPrefixed(signedData, certs);
    if (v3) {
        putU32(signedData, kV3MinSdk);
        putU32(signedData, kV3MaxSdk);
    }
    putPrefixed(signedData, attributes);
    if (!v3) putPrefixed(signedData, {}); // apksigner's v2 ends with an empty value

    crypto::Hash h = crypto::Hash::Sha256;
    algorithmHash(algorithm, h);
    Bytes signature;
    if (!crypto::sign(id.key, h, signedData.data(), signedData.size(), signature, error))
        return false;
    Bytes signatures, one;
    putU32(one, algorithm);
    putPrefixed(one, signature);
    putPrefixed(signatures, one);

    Bytes signer;
    putPrefixed(signer, signedData);
    if (v3) {
        putU32(signer, kV3MinSdk);
        putU32(signer, kV3MaxSdk);
    }
    putPrefixed(signer, signatures);
    putPrefixed(signer, id.chain.front().subjectPublicKeyInfo);
    block = prefixed(prefixed(signer));
    return true;
}

// The APK Signing Block around the scheme blocks, padded to a multiple of
// 4096 bytes as apksigner pads it.
Bytes signingBlock(const std::vector<std::pair<std::uint32_t, Bytes>> &schemes) {
    std::size_t size = 8 + 8 + 16;
    for (const auto &s : schemes) size += 8 + 4 + s.second.size();
    std::size_t padding = 0;
    if (size % kPageSize) {
        padding = kPageSize - size % kPageSize;
        if (padding < 12) padding += kPageSize; // a pair takes at least 12 bytes
        size += padding;
    }
    Bytes out;
    out.reserve(size);
    putU64(out, size - 8);
    for (const auto &s : schemes) {
        putU64(out, 4 + s.second.size());
        putU32(out, s.first);
        out.insert(out.end(), s.second.begin(), s.second.end());
    }
    if (padding) {
        putU64(out, padding - 8);
        putU32(out, kPaddingBlockId);
        out.insert(out.end(), padding - 12, 0);
    }
    putU64(out, size - 8);
    out.insert(out.end(), kBlockMagic, kBlockMagic + 16);
    return out;
}

void setCentralDirectoryOffset(Bytes &endRecord, std::size_t offset) {
    for (int i = 0; i < 4; ++i) endRecord[16 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
}

} // namespace

bool signApk(const Bytes &unsignedApk, const SigningIdentity &id, const SignOptions &o,
             Bytes &signedApk, std::string &error) {
    if (!checkIdentity(id, o, error)) return false;
    ZipArchive in;
    ZipResult opened = ZipArchive::view(unsignedApk, in);
    if (!opened) {
        error = "The APK cannot be read: " + opened.message;
        return false;
    }

    // Folders and earlier signatures stay out; everything else is listed in
    // MANIFEST.MF and copied aligned.
    std::vector<const ZipEntry *> kept;
    ZipWriter w;
    w.reserve(unsignedApk.size() + unsignedApk.size() / 8 + 65536);
    for (const auto &e : in.entries()) {
        if (!listedInManifest(e.name)) continue;
        kept.push_back(&e);
        if (!copyEntry(w, in, e, error)) return false;
    }
    V1Files v1;
    if (!signV1(in, kept, id, o, v1, error)) return false;
    const std::string ext = id.key.type() == crypto::PrivateKey::Type::Ec ? ".EC" : ".RSA";
    w.add(std::string("META-INF/") + kSignerName + ".SF", v1.signatureFile, true);
    w.add(std::string("META-INF/") + kSignerName + ext, v1.signatureBlock, true);
    w.add("META-INF/MANIFEST.MF", v1.manifest, true);
    Bytes zip = w.finish();
    ZipArchive laid;
    opened = zip.empty() ? ZipResult{false, w.error(), 0} : ZipArchive::view(zip, laid);
    if (!opened) {
        error = "The signed APK cannot be laid out: " + opened.message;
        return false;
    }

    // The signing block starts on a page of its own (apksigner pads so for
    // the file-system verity of newer platforms). The archive's buffer
    // becomes the signed APK: the directory moves behind the block.
    const std::size_t cd = laid.centralDirectoryOffset(), end = laid.endRecordOffset();
    const std::size_t blockStart = (cd + kPageSize - 1) / kPageSize * kPageSize;
    const Bytes centralDirectory(zip.begin() + static_cast<std::ptrdiff_t>(cd),
                                 zip.begin() + static_cast<std::ptrdiff_t>(end));
    Bytes endRecord(zip.begin() + static_cast<std::ptrdiff_t>(end), zip.end());
    setCentralDirectoryOffset(endRecord, blockStart);
    zip.resize(cd);
    zip.resize(blockStart, 0);

    const std::uint32_t algorithm = blockAlgorithm(id.key);
    crypto::Hash h = crypto::Hash::Sha256;
    algorithmHash(algorithm, h);
    const Bytes digest = contentDigest(h, zip.data(), zip.size(), centralDirectory.data(),
                                       centralDirectory.size(), endRecord);
    // v2 and v3 sign at once: their signatures are most of what is left.
    Bytes schemes[2];
    std::string errors[2];
    bool made[2] = {false, false};
    forEachInParallel(2, [&](std::size_t v3) {
        made[v3] = schemeBlock(v3 == 1, id, algorithm, digest, schemes[v3], errors[v3]);
    });
    for (int i = 0; i < 2; ++i)
        if (!made[i]) {
            error = errors[i];
            return false;
        }
    const Bytes block = signingBlock({{kV2BlockId, schemes[0]}, {kV3BlockId, schemes[1]}});
    if (blockStart + block.size() + centralDirectory.size() > 0xFFFFFFFFu) {
        error = "The signed APK would be larger than 4 GB";
        return false;
    }
    setCentralDirectoryOffset(endRecord, blockStart + block.size());
    zip.insert(zip.end(), block.begin(), block.end());
    zip.insert(zip.end(), centralDirectory.begin(), centralDirectory.end());
    zip.insert(zip.end(), endRecord.begin(), endRecord.end());
    signedApk = std::move(zip);
    return true;
}

Bytes jarSignatureBlock(const SigningIdentity &id, crypto::Hash h, const Bytes &signature) {
    return signatureBlock(id, h, signature);
}

std::string signingSummary(const SigningIdentity &id, const SignOptions &o) {
    const bool ec = id.key.type() == crypto::PrivateKey::Type::Ec;
    const std::uint32_t algorithm = blockAlgorithm(id.key);
    std::string text = "v1 (" + std::string(v1DigestName(v1Hash(o))) + "), v2 and v3 (" +
                       (ec ? "EC P-256" : "RSA " + std::to_string(id.key.bits())) + ", " +
                       (algorithm == kRsaPkcs1Sha512 ? "SHA-512" : "SHA-256") + ")";
    if (!id.chain.empty()) text += ", certificate " + nameText(id.chain.front().subject);
    return text;
}

} // namespace apkweld
