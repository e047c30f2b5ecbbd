/*
 * Verifies an APK against exactly the form the signer writes: stored entries aligned, one signing
 * block on whole pages, one v2 and one v3 signer, and a v1 JAR signature, all three naming the
 * same certificate. verifyApk opens the archive and reads the block's ID-value pairs. It passes
 * one ContentDigests to verifyScheme for v2 and then v3, so each hash's content digest is computed
 * at most once, and then runs verifyV1. When the signer supplies its WrittenDigests, chunk and
 * entry digests it made from the same bytes are reused instead of recomputed. verifyWhileWriting
 * overlaps the check with writing the file on a second thread.
 */
#include "sign/apk_verify.h"

#include "sign/apk_signing.h"
#include "crypto/der.h"
#include "base/paths.h"
#include "crypto/x509.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <system_error>
#include <thread>

namespace apkweld {

namespace {

using namespace apksig;

// Always returns false, so a failing check reads as return fail(...).
bool fail(std::string &error, std::string message) {
    error = std::move(message);
    return false;
}

bool checkAlignment(const ZipArchive &a, std::string &error) {
    for (const auto &e : a.entries()) {
        // Compressed entries other than resources.arsc pass as they are; only stored entries are
        // checked for alignment.
        if (e.method != 0) {
            if (e.name == "resources.arsc")
                return fail(error, "resources.arsc is compressed; Android 11 and later install "
                                   "only an APK that stores it");
            continue;
        }
        const std::size_t alignment = storedAlignment(e.name);
        // The offset checked is that of the entry's data, past its local header, not of the header
        // itself.
        if (e.dataOffset % alignment != 0)
            return fail(error, "The stored entry " + e.name + " is not aligned to " +
                                   std::to_string(alignment) + " bytes");
    }
    return true;
}

// The signing block between the last entry and the central directory: its
// start and its ID-value pairs.
struct SigningBlock {
    std::size_t start = 0;
    std::vector<std::pair<std::uint32_t, Bytes>> pairs;
};

bool readSigningBlock(const ZipArchive &a, SigningBlock &out, std::string &error) {
    const std::uint8_t *b = a.data();
    // room is the gap between the last entry and the central directory. The block needs at least
    // 32 bytes of it, for two 8-byte sizes and the 16-byte magic, and the magic must end exactly
    // where the directory starts.
    const std::size_t cd = a.centralDirectoryOffset(), room = cd - a.entriesEnd();
    if (room < 32 || !std::equal(kBlockMagic, kBlockMagic + 16, b + (cd - 16)))
        return fail(error, "The APK has no signing block (no v2 and v3 signatures)");
    std::uint64_t size = 0;
    // This size counts everything after the leading size field: the pairs, this size and the
    // magic, so at least 24 and at most room less the 8 bytes of the leading size.
    LeReader(b + cd - 24, 8).u64(size);
    if (size < 24 || size > room - 8) return fail(error, "The signing block's size is wrong");
    // A size of 4088 gives a block of 4096 bytes starting 4096 bytes before the directory.
    out.start = cd - static_cast<std::size_t>(size) - 8;
    std::uint64_t first = 0;
    LeReader(b + out.start, 8).u64(first);
    if (first != size) return fail(error, "The two sizes of the signing block differ");
    // apkweld puts the block on whole pages of its own, zeros before it.
    if (out.start % kPageSize != 0 || (size + 8) % kPageSize != 0)
        return fail(error, "The signing block is not laid out on whole pages");
    for (std::size_t i = a.entriesEnd(); i < out.start; ++i)
        if (b[i] != 0)
            return fail(error, "Something lies between the entries and the signing block");
    // The pairs lie after the leading size and before the trailing size and magic, which take 24
    // bytes.
    LeReader pairs(b + out.start + 8, static_cast<std::size_t>(size) - 24);
    while (!pairs.atEnd()) {
        std::uint64_t length = 0;
        std::uint32_t id = 0;
        Bytes value;
        // length covers the 4-byte id and the value, so anything under 4 is damaged; length > size
        // rejects a value that cannot fit before it is narrowed to size_t.
        if (!pairs.u64(length) || length < 4 || length > size || !pairs.u32(id) ||
            !pairs.bytes(static_cast<std::size_t>(length - 4), value))
            return fail(error, "The signing block is damaged");
        out.pairs.emplace_back(id, std::move(value));
    }
    return true;
}

// The content digests of the file, each computed once.
class ContentDigests {
  public:
    ContentDigests(const ZipArchive &a, std::size_t blockStart, const WrittenDigests *known)
        : a_(a), blockStart_(blockStart), known_(known) {
        // A copy, so patching it below leaves the file untouched.
        endRecord_.assign(a.data() + a.endRecordOffset(), a.data() + a.size());
        // Digested as if the central directory began where the block does.
        for (int i = 0; i < 4; ++i)
            endRecord_[16 + i] = static_cast<std::uint8_t>(blockStart >> (8 * i));
    }
    const Bytes &of(crypto::Hash h) {
        // done_ caches one digest per hash, so v2 and v3 signing with the same hash share a single
        // pass over the file.
        auto it = done_.find(h);
        if (it != done_.end()) return it->second;
        const std::uint8_t *b = a_.data();
        const std::size_t cd = a_.centralDirectoryOffset();
        // Falls back to digesting everything when nothing was supplied or it was made with another
        // hash, another block start, or a chunk count that does not fit the bytes before the
        // block: a block at 3 MiB needs exactly 3 chunks.
        if (!known_ || known_->chunkHash != h || known_->blockStart != blockStart_ ||
            known_->chunks.size() != (blockStart_ + kChunkSize - 1) / kChunkSize)
            return done_[h] = contentDigest(h, b, blockStart_, b + cd, a_.endRecordOffset() - cd,
                                            endRecord_);
        // The chunks before the block as the signer digested them when it
        // wrote them; the directory and end record here.
        std::vector<Bytes> all = known_->chunks;
        for (Bytes &d : chunkDigests(h, b + cd, a_.endRecordOffset() - cd)) all.push_back(std::move(d));
        // An end record is at most 22 bytes plus a 65535-byte comment, so it is always one chunk,
        // as chunkDigests would give.
        all.push_back(chunkDigest(h, endRecord_.data(), endRecord_.size()));
        // A std::map reference survives later inserts, so the returned reference stays valid for
        // the object's lifetime.
        return done_[h] = topDigest(h, all);
    }

  private:
    const ZipArchive &a_;
    std::size_t blockStart_;
    const WrittenDigests *known_;
    Bytes endRecord_;
    std::map<crypto::Hash, Bytes> done_;
};

// One v2 or v3 block: its one signer's signature over the signed data, the
// content digest it names, and its certificate, which must hold its key.
bool verifyScheme(bool v3, const Bytes &value, ContentDigests &digests, Bytes &certificate,
                  std::string &error) {
    const std::string scheme = v3 ? "v3" : "v2";
    auto damaged = [&](const char *what) {
        return fail(error, "The " + scheme + " signature is damaged (" + what + ")");
    };
    LeReader block(value), signers(nullptr, 0), signer(nullptr, 0);
    // Nesting: the value holds a length-prefixed signer list, and that list must hold exactly one
    // length-prefixed signer with nothing after it.
    if (!block.prefixed(signers) || !block.atEnd()) return damaged("signer list");
    if (!signers.prefixed(signer) || !signers.atEnd())
        return fail(error, "The " + scheme + " signature must have exactly one signer");
    Bytes signedData, publicKey;
    std::uint32_t minSdk = 0, maxSdk = 0;
    LeReader signatures(nullptr, 0);
    // In v3 the signer's min and max SDK sit between the signed data and the signatures.
    if (!signer.prefixed(signedData) || (v3 && (!signer.u32(minSdk) || !signer.u32(maxSdk))) ||
        !signer.prefixed(signatures) || !signer.prefixed(publicKey) || !signer.atEnd())
        return damaged("signer");

    std::vector<std::uint32_t> signatureAlgorithms;
    // Every listed signature must verify, not just one of them; the algorithms are kept in order
    // for the comparison with the digests.
    while (!signatures.atEnd()) {
        LeReader one(nullptr, 0);
        std::uint32_t algorithm = 0;
        Bytes signature;
        crypto::Hash h;
        if (!signatures.prefixed(one) || !one.u32(algorithm) || !one.prefixed(signature) ||
            !one.atEnd())
            return damaged("signatures");
        if (!algorithmHash(algorithm, h))
            return fail(error, "The " + scheme + " signature uses an unknown algorithm");
        // The signature covers the signed data bytes as they are, before any of it is parsed.
        if (!crypto::verify(publicKey, h, signedData.data(), signedData.size(), signature))
            return fail(error, "The " + scheme + " signature does not match its signed data");
        signatureAlgorithms.push_back(algorithm);
    }
    if (signatureAlgorithms.empty())
        return fail(error, "The " + scheme + " block has no signature");

    LeReader data(signedData), digestList(nullptr, 0), certs(nullptr, 0), attributes(nullptr, 0);
    std::uint32_t signedMin = 0, signedMax = 0;
    if (!data.prefixed(digestList) || !data.prefixed(certs) ||
        (v3 && (!data.u32(signedMin) || !data.u32(signedMax))) || !data.prefixed(attributes))
        return damaged("signed data");
    // v2 signed data has one more length-prefixed field after the attributes, accepted only when
    // empty.
    if (!v3) {
        Bytes rest;
        if (!data.prefixed(rest) || !rest.empty()) return damaged("signed data");
    }
    if (!data.atEnd()) return damaged("signed data");
    // The SDK range outside the signed data must equal the one inside it, so the unsigned copy
    // cannot widen it.
    if (v3 && (signedMin != minSdk || signedMax != maxSdk || minSdk > maxSdk))
        return fail(error, "The v3 signature names two different ranges of Android versions");

    std::vector<std::uint32_t> digestAlgorithms;
    while (!digestList.atEnd()) {
        LeReader one(nullptr, 0);
        std::uint32_t algorithm = 0;
        Bytes digest;
        crypto::Hash h;
        if (!digestList.prefixed(one) || !one.u32(algorithm) || !one.prefixed(digest) ||
            !one.atEnd() || !algorithmHash(algorithm, h))
            return damaged("digests");
        // Each listed digest is checked against the file's content digest for that algorithm's
        // hash.
        if (digest != digests.of(h))
            return fail(error, "The APK's content does not match its " + scheme + " signature");
        digestAlgorithms.push_back(algorithm);
    }
    // Compared as vectors, so the digests must name the same algorithms in the same order as the
    // signatures.
    if (digestAlgorithms != signatureAlgorithms)
        return fail(error, "The " + scheme + " digests and signatures name different algorithms");

    // Only the first certificate of the list is read; anything after it is not examined.
    if (!certs.prefixed(certificate)) return damaged("certificates");
    Certificate cert;
    std::string why;
    if (!parseCertificate(certificate, cert, why))
        return fail(error, "The " + scheme + " certificate cannot be read: " + why);
    // The certificate's SubjectPublicKeyInfo bytes must equal the key the signatures were checked
    // with.
    if (cert.subjectPublicKeyInfo != publicKey)
        return fail(error, "The " + scheme + " key is not the key of its certificate");

    bool protectedV3 = false;
    while (!attributes.atEnd()) {
        LeReader one(nullptr, 0);
        std::uint32_t id = 0, schemeId = 0;
        if (!attributes.prefixed(one) || !one.u32(id)) return damaged("attributes");
        // Other attributes are skipped; stripping protection counts only when its value begins
        // with scheme id 3.
        if (id == kStrippingProtectionId && one.u32(schemeId) && schemeId == 3) protectedV3 = true;
    }
    // Only v2 must carry the mark; a v3 block needs none.
    if (!v3 && !protectedV3)
        return fail(error, "The v2 signature does not say that the APK is signed with v3 too");
    return true;
}

//--- v1 ------------------------------------------------------------------------

bool hashOfOid(const std::string &oid, crypto::Hash &h) {
    // SHA-1 and SHA-256 are the only digests recognised.
    for (crypto::Hash candidate : {crypto::Hash::Sha1, crypto::Hash::Sha256})
        if (oid == crypto::hashOid(candidate)) {
            h = candidate;
            return true;
        }
    return false;
}

// The detached PKCS#7 SignedData of the .SF: the signature verifies over it
// with the certificate the one SignerInfo names.
bool verifySignatureBlock(const Bytes &block, const Bytes &signatureFile, Bytes &certificate,
                          std::string &error) {
    auto damaged = [&](const std::string &where) {
        return fail(error, "The v1 signature block cannot be read: " + where);
    };
    der::Reader top(block);
    der::Element contentInfo, type, wrapped, signedData, version, digestAlgorithms, content;
    // Descends ContentInfo, its [0] wrapper and then SignedData; each level must contain nothing
    // beyond what is read.
    if (!top.expect(der::kSequence, contentInfo) || !top.atEnd()) return damaged(top.error());
    der::Reader ci(contentInfo);
    if (!ci.expect(der::kOid, type) || der::oidText(type) != "1.2.840.113549.1.7.2" ||
        !ci.expect(der::contextTag(0, true), wrapped) || !ci.atEnd())
        return damaged("not a PKCS#7 SignedData");
    der::Reader w(wrapped);
    if (!w.expect(der::kSequence, signedData) || !w.atEnd()) return damaged("SignedData");
    der::Reader sd(signedData);
    if (!sd.expect(der::kInteger, version) || !sd.expect(der::kSet, digestAlgorithms) ||
        !sd.expect(der::kSequence, content))
        return damaged(sd.error().empty() ? "SignedData" : sd.error());
    der::Reader contentReader(content);
    der::Element contentType;
    // The content info may hold only its type: the signed bytes are the .SF, given separately.
    if (!contentReader.expect(der::kOid, contentType) ||
        der::oidText(contentType) != "1.2.840.113549.1.7.1" || !contentReader.atEnd())
        return damaged("the signed content is not detached data");
    std::vector<Certificate> certs;
    // Every certificate present must parse, even those that do not sign.
    if (sd.nextIs(der::contextTag(0, true))) {
        der::Element list;
        sd.next(list);
        der::Reader r(list);
        while (!r.atEnd()) {
            der::Element c;
            Certificate cert;
            std::string why;
            if (!r.next(c) || !parseCertificate(c.encoded(), cert, why))
                return damaged("a certificate: " + (why.empty() ? r.error() : why));
            certs.push_back(std::move(cert));
        }
    }
    // Revocation lists are allowed and skipped unread.
    if (sd.nextIs(der::contextTag(1, true))) {
        der::Element crls;
        sd.next(crls);
    }
    der::Element infos, info;
    if (!sd.expect(der::kSet, infos) || !sd.atEnd()) return damaged("signer infos");
    der::Reader ir(infos);
    if (!ir.expect(der::kSequence, info) || !ir.atEnd())
        return fail(error, "The v1 signature block must have exactly one signer");
    der::Reader si(info);
    der::Element infoVersion, issuerAndSerial, digestAlgorithm, signatureAlgorithm, signature;
    if (!si.expect(der::kInteger, infoVersion) || !si.expect(der::kSequence, issuerAndSerial) ||
        !si.expect(der::kSequence, digestAlgorithm))
        return damaged("signer info");
    // The verification below covers the .SF bytes directly, which holds only when no signed
    // attributes are present.
    if (si.nextIs(der::contextTag(0, true)))
        return fail(error, "The v1 signature block has signed attributes, which apkweld never "
                           "writes");
    if (!si.expect(der::kSequence, signatureAlgorithm) ||
        !si.expect(der::kOctetString, signature) || !si.atEnd())
        return damaged("signer info");
    der::Reader ias(issuerAndSerial), da(digestAlgorithm);
    der::Element issuer, serial, digestOid;
    if (!ias.expect(der::kSequence, issuer) || !ias.expect(der::kInteger, serial) ||
        !ias.atEnd() || !da.expect(der::kOid, digestOid))
        return damaged("signer info");
    crypto::Hash h;
    if (!hashOfOid(der::oidText(digestOid), h))
        return fail(error, "The v1 signature uses a digest apkweld does not write");
    const Certificate *signer = nullptr;
    for (const auto &c : certs)
        if (c.issuer == issuer.encoded() && c.serialNumber == serial.encoded()) signer = &c;
    if (!signer) return fail(error, "The v1 signature block lacks the signer's certificate");
    if (!crypto::verify(signer->subjectPublicKeyInfo, h, signatureFile.data(),
                        signatureFile.size(), signature.bytes()))
        return fail(error, "The v1 signature does not match CERT.SF");
    certificate = signer->der;
    return true;
}

bool readEntry(const ZipArchive &a, const ZipEntry &e, std::string &text, std::string &error) {
    Bytes b;
    if (!a.read(e, b, error)) return false;
    text.assign(b.begin(), b.end());
    return true;
}

bool verifyV1(const ZipArchive &a, const WrittenDigests *known, Bytes &certificate,
              std::string &error, bool apkSchemes = true) {
    const ZipEntry *manifestEntry = nullptr, *sfEntry = nullptr, *blockEntry = nullptr;
    for (const auto &e : a.entries()) {
        // Skips listed entries and folders, leaving only META-INF's top-level signature files, the
        // only candidates for the three slots.
        if (listedInManifest(e.name) || e.name.back() == '/') continue;
        std::string upper = e.name;
        for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::size_t dot = upper.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : upper.substr(dot);
        // Upper-cased names make the match case-blind; a .DSA or SIG- file is refused, and so is a
        // second file of any kind.
        const ZipEntry **slot = upper == "META-INF/MANIFEST.MF" ? &manifestEntry
                                : ext == ".SF"                  ? &sfEntry
                                : ext == ".RSA" || ext == ".EC" ? &blockEntry
                                                                : nullptr;
        if (!slot)
            return fail(error, "The APK holds a signature file apkweld does not write: " + e.name);
        if (*slot) return fail(error, "The APK holds two v1 signatures");
        *slot = &e;
    }
    if (!manifestEntry || !sfEntry || !blockEntry)
        return fail(error, "The APK has no complete v1 signature (MANIFEST.MF, .SF and .RSA)");
    // For META-INF/CERT.SF the base is META-INF/CERT, so META-INF/CERT.RSA passes and
    // META-INF/OTHER.RSA fails.
    const std::string sfBase = sfEntry->name.substr(0, sfEntry->name.size() - 3);
    if (blockEntry->name.compare(0, sfBase.size() + 1, sfBase + ".") != 0)
        return fail(error, "The v1 signature files have different names");

    std::string manifest, sf, blockText;
    if (!readEntry(a, *manifestEntry, manifest, error) || !readEntry(a, *sfEntry, sf, error) ||
        !readEntry(a, *blockEntry, blockText, error))
        return false;
    // The signature block is checked first, before any value the .SF holds is used.
    if (!verifySignatureBlock(Bytes(blockText.begin(), blockText.end()),
                              Bytes(sf.begin(), sf.end()), certificate, error))
        return false;

    ManifestSection manifestMain, sfMain;
    std::vector<ManifestSection> manifestSections, sfSections;
    std::string why;
    if (!parseManifest(manifest, manifestMain, manifestSections, why))
        return fail(error, "MANIFEST.MF cannot be read: " + why);
    if (!parseManifest(sf, sfMain, sfSections, why))
        return fail(error, "CERT.SF cannot be read: " + why);

    // One digest throughout: SHA-1 or SHA-256, named by the .SF.
    crypto::Hash h = crypto::Hash::Sha256;
    std::string digestName;
    // A .SF naming both digests is read as SHA-1.
    if (sfMain.find("SHA1-Digest-Manifest")) h = crypto::Hash::Sha1, digestName = "SHA1-Digest";
    else if (sfMain.find("SHA-256-Digest-Manifest")) digestName = "SHA-256-Digest";
    else return fail(error, "CERT.SF has no digest of MANIFEST.MF");
    auto b64 = [&](const void *data, std::size_t size) {
        return base64(crypto::hash(h, data, size));
    };
    // find cannot be null here, as the choice above found that attribute; the digest is over the
    // whole manifest's bytes.
    if (*sfMain.find(digestName + "-Manifest") != b64(manifest.data(), manifest.size()))
        return fail(error, "MANIFEST.MF does not match CERT.SF");
    const std::string *schemes = sfMain.find("X-Android-APK-Signed");
    std::set<std::string> ids;
    // Splits on commas and trims spaces, so "2, 3" gives {"2", "3"}; at <= size lets a trailing
    // comma yield an empty id, and a missing attribute gives an empty set.
    for (std::size_t at = 0; schemes && at <= schemes->size();) {
        std::size_t comma = schemes->find(',', at);
        if (comma == std::string::npos) comma = schemes->size();
        std::string id = schemes->substr(at, comma - at);
        id.erase(0, id.find_first_not_of(' '));
        id.erase(id.find_last_not_of(' ') + 1);
        ids.insert(id);
        at = comma + 1;
    }
    // apkSchemes is false only for a plain JAR, which need not name the APK schemes.
    if (apkSchemes && (!ids.count("2") || !ids.count("3")))
        return fail(error, "CERT.SF does not say that the APK is signed with v2 and v3");

    std::map<std::string, const ManifestSection *> listed;
    for (const auto &s : manifestSections) {
        const std::string *name = s.find("Name");
        if (!name || !listed.emplace(*name, &s).second)
            return fail(error, "MANIFEST.MF has a section without a name, or one name twice");
    }
    std::vector<const ZipEntry *> covered;
    for (const auto &e : a.entries()) {
        // Every entry a manifest must list has to appear in it by exact name.
        if (!listedInManifest(e.name)) continue;
        if (!listed.count(e.name)) return fail(error, "MANIFEST.MF does not list " + e.name);
        covered.push_back(&e);
    }
    // Each entry's digest as the signer made it from these bytes, when it
    // made one of this very entry; the others digested here.
    std::vector<Bytes> actual(covered.size());
    std::vector<const ZipEntry *> unknown;
    std::vector<std::size_t> unknownAt;
    for (std::size_t i = 0; i < covered.size(); ++i) {
        const ZipEntry &e = *covered[i];
        const WrittenDigests::Entry *made = nullptr;
        // A recorded digest is reused only when the hash matches and the entry at that local
        // header offset has the same data offset, sizes, method and CRC; otherwise it is digested
        // again.
        if (known && known->entryHash == h) {
            auto it = known->entries.find(e.localHeaderOffset);
            const WrittenDigests::Entry *k = it == known->entries.end() ? nullptr : &it->second;
            if (k && k->dataOffset == e.dataOffset && k->compressedSize == e.compressedSize &&
                k->size == e.size && k->method == e.method && k->crc == e.crc)
                made = &it->second;
        }
        if (made) {
            actual[i] = made->digest;
        } else {
            unknown.push_back(&e);
            unknownAt.push_back(i);
        }
    }
    std::vector<Bytes> fresh;
    // Only the entries without a recorded digest are digested, in parallel, and each result goes
    // back to its own position.
    if (!entryDigests(a, unknown, h, fresh, error)) return false;
    for (std::size_t i = 0; i < unknown.size(); ++i) actual[unknownAt[i]] = std::move(fresh[i]);
    for (std::size_t i = 0; i < covered.size(); ++i) {
        // listed holds every covered name, checked above, so this lookup never inserts.
        const std::string *digest = listed[covered[i]->name]->find(digestName);
        if (!digest || *digest != base64(actual[i]))
            return fail(error, "The entry " + covered[i]->name +
                                   " does not match its digest in MANIFEST.MF");
    }
    // As every covered entry has its section, more sections than entries means a section names no
    // entry in the APK.
    if (covered.size() != listed.size())
        return fail(error, "MANIFEST.MF lists an entry that is not in the APK");
    if (sfSections.size() != manifestSections.size())
        return fail(error, "CERT.SF does not list every section of MANIFEST.MF");
    for (const auto &s : sfSections) {
        const std::string *name = s.find("Name");
        const std::string *digest = s.find(digestName);
        // Each .SF section must digest the raw bytes of the manifest section of the same name, its
        // closing blank line included.
        auto it = name ? listed.find(*name) : listed.end();
        if (it == listed.end() || !digest ||
            *digest != b64(it->second->raw.data(), it->second->raw.size()))
            return fail(error, "CERT.SF does not match MANIFEST.MF" +
                                   (name ? " for " + *name : std::string()));
    }
    return true;
}

} // namespace

bool verifyJarSignature(const ZipArchive &a, Bytes &certificate, std::string &error) {
    // Checks v1 alone: no recorded digests and no demand that the .SF name schemes 2 and 3.
    return verifyV1(a, nullptr, certificate, error, false);
}

VerifyResult verifyApk(const Bytes &apk) { return verifyApk(apk.data(), apk.size()); }

VerifyResult verifyApk(const std::uint8_t *apk, std::size_t size, const WrittenDigests *known) {
    VerifyResult result;
    ZipArchive a;
    const ZipResult opened = ZipArchive::view(apk, size, a);
    // A failure to open leaves ok unset and passes on the ZIP reader's message.
    if (!opened) {
        result.message = opened.message;
        return result;
    }
    std::string &error = result.message;
    SigningBlock block;
    if (!checkAlignment(a, error) || !readSigningBlock(a, block, error)) return result;
    const Bytes *v2 = nullptr, *v3 = nullptr;
    for (const auto &p : block.pairs) {
        // A second v2 or v3 pair falls through to the final branch and fails; padding passes only
        // if all its bytes are zero.
        if (p.first == kV2BlockId && !v2) v2 = &p.second;
        else if (p.first == kV3BlockId && !v3) v3 = &p.second;
        else if (p.first == kPaddingBlockId &&
                 std::all_of(p.second.begin(), p.second.end(),
                             [](std::uint8_t c) { return c == 0; }))
            continue;
        else {
            fail(error, "The signing block holds a block apkweld does not write");
            return result;
        }
    }
    if (!v2 || !v3) {
        fail(error, std::string("The APK has no ") + (v2 ? "v3" : "v2") + " signature");
        return result;
    }
    ContentDigests digests(a, block.start, known);
    Bytes certV1, certV2, certV3;
    // Checked in the order v2, v3, v1; the first failure's message is the result.
    if (!verifyScheme(false, *v2, digests, certV2, error) ||
        !verifyScheme(true, *v3, digests, certV3, error) || !verifyV1(a, known, certV1, error))
        return result;
    // The DER bytes must be identical across all three schemes.
    if (certV1 != certV2 || certV2 != certV3) {
        fail(error, "v1, v2 and v3 name different certificates");
        return result;
    }
    Certificate cert;
    std::string why;
    parseCertificate(certV1, cert, why);
    // The subject of the shared certificate is reported as the signer.
    result.signer = nameText(cert.subject);
    result.ok = true;
    return result;
}

VerifyResult verifyWhileWriting(const Bytes &apk, const std::filesystem::path &file,
                                bool &written) {
    written = false;
    std::thread writer;
    try {
        // The file is written on a second thread while this one verifies the same bytes.
        writer = std::thread([&] { written = writeFile(file, apk); });
    } catch (const std::system_error &) {
        VerifyResult verified = verifyApk(apk);
        written = writeFile(file, apk);
        return verified;
    }
    VerifyResult verified = verifyApk(apk);
    // Joined before returning, so written holds the outcome and the thread no longer refers to
    // apk, file or written.
    writer.join();
    return verified;
}

} // namespace apkweld
