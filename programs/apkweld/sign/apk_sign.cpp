/*
 * Signs an APK with v1, v2 and v3 in one pass over its output. signApkTo writes the kept entries
 * through a ZipWriter into an ApkOutput and reads the written bytes back. It digests each entry
 * for v1 and each full chunk for v2/v3 in parallel, then appends the v1 files and pads to a page.
 * Next it digests the remaining chunks, the central directory and an end record that points at the
 * block start, signs v2 and v3 in parallel, and appends the signing block, central directory and
 * real end record. signApk feeds it an in-memory APK through BufferOutput; FileApkOutput writes a
 * file and maps it back.
 */
#include "sign/apk_sign.h"

#include "sign/apk_signing.h"
#include "crypto/der.h"
#include "crypto/x509.h"
#include "base/paths.h"

#include <algorithm>
#include <map>

namespace apkweld {

namespace {

using namespace apksig;

// The name of our signature files in META-INF.
constexpr const char *kSignerName = "CERT";

// A minSdk of 0 (unknown) falls below 18 and gets SHA-1. With minSdk 21 the manifests carry
// "SHA-256-Digest" attributes.
crypto::Hash v1Hash(const SignOptions &o) {
    return o.minSdk < 18 ? crypto::Hash::Sha1 : crypto::Hash::Sha256;
}
const char *v1DigestName(crypto::Hash h) { return h == crypto::Hash::Sha1 ? "SHA1" : "SHA-256"; }

// The v2/v3 signature algorithm for a key, and its digest.
std::uint32_t blockAlgorithm(const crypto::PrivateKey &key) {
    // Any key that is not EC is treated as RSA. RSA 2048 or 3072 gets SHA-256, RSA 4096 gets
    // SHA-512.
    if (key.type() == crypto::PrivateKey::Type::Ec) return kEcdsaSha256;
    return key.bits() <= 3072 ? kRsaPkcs1Sha256 : kRsaPkcs1Sha512;
}

// The first certificate must carry the key's own public key. An EC key needs 256 bits and minSdk
// 18 or more, so an unknown minSdk (0) rejects EC keys.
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
    // The signer is named by the first certificate's issuer and serial number, and its signature
    // covers the .SF bytes directly because there are no signed attributes.
    const Certificate &cert = id.chain.front();
    const Bytes digestAlgorithm = der::sequence({der::oid(crypto::hashOid(h)), der::null()});
    const bool ec = id.key.type() == crypto::PrivateKey::Type::Ec;
    const Bytes signatureAlgorithm = der::sequence(
        {der::oid(ec ? crypto::kOidEcPublicKey : crypto::kOidRsaEncryption), der::null()});
    std::vector<Bytes> certs;
    for (const auto &c : id.chain) certs.push_back(c.der);
    // SET and [0] constructed are both one-byte tags, so swapping the first byte keeps the length
    // and the sorted content valid.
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

// The v1 files over the entries' digests (v1Hash).
bool signV1(const std::vector<ZipEntry> &entries, const std::vector<Bytes> &digests,
            const SigningIdentity &id, const SignOptions &o, V1Files &out, std::string &error) {
    const crypto::Hash h = v1Hash(o);
    const std::string digestName = std::string(v1DigestName(h)) + "-Digest";
    std::vector<std::pair<std::string, std::string>> sections; // name, section text
    for (std::size_t i = 0; i < entries.size(); ++i)
        sections.emplace_back(entries[i].name,
                              manifestAttribute("Name", entries[i].name) +
                                  manifestAttribute(digestName, base64(digests[i])) + "\r\n");
    // Sorting the pairs orders sections by entry name, and MANIFEST.MF and the .SF list them in
    // that same order.
    std::sort(sections.begin(), sections.end());
    std::string manifest = manifestAttribute("Manifest-Version", "1.0") + "\r\n";
    for (const auto &s : sections) manifest += s.second;

    // The .SF digests the whole manifest, announces the v2 and v3 signatures, then digests each
    // manifest section, including its closing blank line.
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
    // On failure `out` is left untouched.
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
    put32(pair, algorithm);
    putPrefixed(pair, digest);
    putPrefixed(digests, pair);
    for (const auto &c : id.chain) putPrefixed(certs, c.der);
    if (!v3) {
        Bytes attribute;
        put32(attribute, kStrippingProtectionId);
        put32(attribute, 3);
        putPrefixed(attributes, attribute);
    }
    putPrefixed(signedData, digests);
    putPrefixed(signedData, certs);
    if (v3) {
        put32(signedData, kV3MinSdk);
        put32(signedData, kV3MaxSdk);
    }
    putPrefixed(signedData, attributes);
    if (!v3) putPrefixed(signedData, {}); // apksigner's v2 ends with an empty value

    // The default is kept for the call below unless algorithmHash sets another.
    crypto::Hash h = crypto::Hash::Sha256;
    algorithmHash(algorithm, h);
    Bytes signature;
    if (!crypto::sign(id.key, h, signedData.data(), signedData.size(), signature, error))
        return false;
    Bytes signatures, one;
    put32(one, algorithm);
    putPrefixed(one, signature);
    putPrefixed(signatures, one);

    Bytes signer;
    putPrefixed(signer, signedData);
    if (v3) {
        put32(signer, kV3MinSdk);
        put32(signer, kV3MaxSdk);
    }
    putPrefixed(signer, signatures);
    putPrefixed(signer, id.chain.front().subjectPublicKeyInfo);
    block = prefixed(prefixed(signer));
    return true;
}

// The APK Signing Block around the scheme blocks, padded to a multiple of
// 4096 bytes as apksigner pads it.
Bytes signingBlock(const std::vector<std::pair<std::uint32_t, Bytes>> &schemes) {
    // Counts the leading size field, the trailing size field, the 16-byte magic and each pair as
    // an 8-byte length, a 4-byte id and the value.
    std::size_t size = 8 + 8 + 16;
    for (const auto &s : schemes) size += 8 + 4 + s.second.size();
    std::size_t padding = 0;
    if (size % kPageSize) {
        // A total of 5000 leaves 904 past a page, so the padding is 3192. A remainder of 4090
        // would leave 6, too small for a pair, so 4102 is used.
        padding = kPageSize - size % kPageSize;
        if (padding < 12) padding += kPageSize; // a pair takes at least 12 bytes
        size += padding;
    }
    Bytes out;
    out.reserve(size);
    // Both size fields hold the total less the leading 8-byte field itself.
    put64(out, size - 8);
    for (const auto &s : schemes) {
        put64(out, 4 + s.second.size());
        put32(out, s.first);
        out.insert(out.end(), s.second.begin(), s.second.end());
    }
    if (padding) {
        // The padding pair's length covers its id and zeros, not its own length field.
        put64(out, padding - 8);
        put32(out, kPaddingBlockId);
        out.insert(out.end(), padding - 12, 0);
    }
    put64(out, size - 8);
    out.insert(out.end(), kBlockMagic, kBlockMagic + 16);
    return out;
}

std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}

// An entry as its local header, as written, describes it.
ZipEntry writtenEntry(const std::uint8_t *file, const std::string &name, std::uint64_t offset) {
    const std::uint8_t *l = file + offset;
    ZipEntry e;
    e.name = name;
    e.method = le16(l + 8);
    e.crc = le32(l + 14);
    e.compressedSize = le32(l + 18);
    e.size = le32(l + 22);
    e.localHeaderOffset = offset;
    e.dataOffset = offset + 30 + le16(l + 26) + le16(l + 28);
    return e;
}

// The signed APK kept in memory.
class BufferOutput : public ApkOutput {
  public:
    explicit BufferOutput(Bytes &bytes) : bytes_(bytes) {}
    bool append(const std::uint8_t *data, std::size_t size) override {
        bytes_.insert(bytes_.end(), data, data + size);
        return true;
    }
    const std::uint8_t *written(std::size_t offset, std::size_t size) override {
        // Points into the vector, so the next append may move it; this is the "valid until the
        // next call" of ApkOutput.
        return offset + size <= bytes_.size() ? bytes_.data() + offset : nullptr;
    }

  private:
    Bytes &bytes_;
};

} // namespace

bool FileApkOutput::open(const fs::path &p) {
    path_ = p;
    return file_.open(p);
}

bool FileApkOutput::append(const std::uint8_t *data, std::size_t size) {
    return file_.write(data, size);
}

const std::uint8_t *FileApkOutput::written(std::size_t offset, std::size_t size) {
    // Every byte asked for is read (digested): mapped at once.
    if (size == 0 || !file_.flush() || !map_.open(path_, offset, size, true) ||
        map_.size() < size)
        return nullptr;
    return map_.data();
}

bool FileApkOutput::close() {
    // Unmapped before the file closes.
    map_.close();
    return file_.close();
}

bool signApkTo(const std::vector<ZipItem> &items, const SigningIdentity &id, const SignOptions &o,
               ApkOutput &out, WrittenDigests &digests, std::string &error) {
    if (!checkIdentity(id, o, error)) return false;
    // Always returns false so callers can return it; the writer's own message wins over the
    // generic one.
    const auto writeFailed = [&](const ZipWriter &w) {
        error = w.error().empty() ? "The APK cannot be written" : w.error();
        return false;
    };

    // Folders and earlier signatures stay out; everything else is listed in
    // MANIFEST.MF and written as it comes, copied raw where it can be.
    ZipWriter w(out);
    // Each kept item's local header offset is taken before it is written; `items` must outlive
    // this call.
    std::vector<std::pair<const ZipItem *, std::uint64_t>> kept; // and its local header
    for (const ZipItem &item : items) {
        if (!listedInManifest(item.name)) continue;
        kept.emplace_back(&item, w.offset());
        w.add(item);
        if (!w.error().empty()) return writeFailed(w);
    }

    // What was written, read back: every entry inflated once for its v1
    // digest and CRC, and the 1 MiB chunks it fills digested for v2 and v3,
    // on all cores at once.
    const std::uint32_t algorithm = blockAlgorithm(id.key);
    crypto::Hash chunkHash = crypto::Hash::Sha256;
    algorithmHash(algorithm, chunkHash);
    const crypto::Hash entryHash = v1Hash(o);
    // Only full chunks are final here. For 2.5 chunks of entries, 2 are digested now and the half
    // chunk later, once the v1 files and padding have filled it out.
    const std::size_t entriesEnd = static_cast<std::size_t>(w.offset());
    const std::uint8_t *file = entriesEnd ? out.written(0, entriesEnd) : nullptr;
    if (!file && entriesEnd > 0) {
        error = "The APK cannot be read back as it is written";
        return false;
    }
    std::vector<ZipEntry> entries;
    entries.reserve(kept.size());
    for (const auto &k : kept) entries.push_back(writtenEntry(file, k.first->name, k.second));
    std::vector<Bytes> entryDigests(entries.size());
    std::vector<std::string> errors(entries.size());
    const std::size_t fullChunks = entriesEnd / kChunkSize;
    std::vector<Bytes> chunks(fullChunks);
    // Indices below fullChunks are chunks and the rest are entries. Each task writes only its own
    // slot, and the first failing entry in order decides the error.
    forEachInParallel(entries.size() + fullChunks, [&](std::size_t i) {
        if (i < fullChunks) {
            chunks[i] = chunkDigest(chunkHash, file + i * kChunkSize, kChunkSize);
            return;
        }
        const ZipEntry &e = entries[i - fullChunks];
        entryDigest(file + e.dataOffset, e, entryHash, entryDigests[i - fullChunks],
                    errors[i - fullChunks]);
    });
    for (const std::string &e : errors)
        if (!e.empty()) {
            error = e;
            return false;
        }

    V1Files v1;
    if (!signV1(entries, entryDigests, id, o, v1, error)) return false;
    const std::string ext = id.key.type() == crypto::PrivateKey::Type::Ec ? ".EC" : ".RSA";
    // The v1 files follow every entry, so they are not listed in MANIFEST.MF themselves.
    w.add(std::string("META-INF/") + kSignerName + ".SF", v1.signatureFile, true);
    w.add(std::string("META-INF/") + kSignerName + ext, v1.signatureBlock, true);
    w.add("META-INF/MANIFEST.MF", v1.manifest, true);
    // The signing block starts on a page of its own (apksigner pads so for
    // the file-system verity of newer platforms); zeros before it.
    const std::size_t laid = static_cast<std::size_t>(w.offset());
    // With 10000 bytes laid out and 4096-byte pages the block starts at 12288, after 2288 zeros.
    const std::size_t blockStart = (laid + kPageSize - 1) / kPageSize * kPageSize;
    const Bytes zeros(blockStart - laid, 0);
    if (!w.error().empty() || !out.append(zeros.data(), zeros.size())) return writeFailed(w);
    // The padding zeros have already been appended, so they count as part of the entries section
    // in the digest.
    const Bytes centralDirectory = w.directory();
    if (!w.error().empty()) return writeFailed(w);
    // Digested as if the directory began where the block does.
    const Bytes digestedEnd = w.endRecord(centralDirectory.size(), blockStart);
    // The rest of the last chunks, the v1 files among them.
    const std::size_t tail = fullChunks * kChunkSize;
    // Read back from the first unfinished chunk up to the block start; the last chunk may be
    // shorter.
    file = out.written(tail, blockStart - tail);
    if (!file) {
        error = "The APK cannot be read back as it is written";
        return false;
    }
    for (std::size_t at = tail; at < blockStart; at += kChunkSize)
        chunks.push_back(
            chunkDigest(chunkHash, file + (at - tail), std::min(kChunkSize, blockStart - at)));
    // Entry chunks, then the central directory's chunks, then the end record. `chunks` is copied
    // because it is handed to `digests` below.
    std::vector<Bytes> all = chunks;
    for (Bytes &d : chunkDigests(chunkHash, centralDirectory.data(), centralDirectory.size()))
        all.push_back(std::move(d));
    all.push_back(chunkDigest(chunkHash, digestedEnd.data(), digestedEnd.size()));
    const Bytes digest = topDigest(chunkHash, all);

    // v2 and v3 sign at once: their signatures are most of what is left.
    Bytes schemes[2];
    std::string schemeErrors[2];
    bool made[2] = {false, false};
    // Slot 0 is v2 and slot 1 is v3; each task writes only its own slot.
    forEachInParallel(2, [&](std::size_t v3) {
        made[v3] = schemeBlock(v3 == 1, id, algorithm, digest, schemes[v3], schemeErrors[v3]);
    });
    for (int i = 0; i < 2; ++i)
        if (!made[i]) {
            error = schemeErrors[i];
            return false;
        }
    const Bytes block = signingBlock({{kV2BlockId, schemes[0]}, {kV3BlockId, schemes[1]}});
    // The end record stores offsets in 32 bits.
    if (blockStart + block.size() + centralDirectory.size() > 0xFFFFFFFFu) {
        error = "The signed APK would be larger than 4 GB";
        return false;
    }
    // The real end record points at the directory after the block.
    const Bytes endRecord = w.endRecord(centralDirectory.size(), blockStart + block.size());
    if (!out.append(block.data(), block.size()) ||
        !out.append(centralDirectory.data(), centralDirectory.size()) ||
        !out.append(endRecord.data(), endRecord.size())) {
        error = "The APK cannot be written";
        return false;
    }

    // Entries are keyed by local header offset. `chunks` covers only the entries section, not the
    // directory or end record.
    digests = WrittenDigests();
    digests.entryHash = entryHash;
    for (std::size_t i = 0; i < entries.size(); ++i)
        digests.entries[entries[i].localHeaderOffset] = {
            entries[i].dataOffset, entries[i].compressedSize, entries[i].size, entries[i].method,
            entries[i].crc, std::move(entryDigests[i])};
    digests.chunkHash = chunkHash;
    digests.blockStart = blockStart;
    digests.chunks = std::move(chunks);
    return true;
}

// Only entries listed in the manifest become items, and signApkTo then writes them into memory.
bool signApk(const Bytes &unsignedApk, const SigningIdentity &id, const SignOptions &o,
             Bytes &signedApk, std::string &error) {
    ZipArchive in;
    const ZipResult opened = ZipArchive::view(unsignedApk, in);
    if (!opened) {
        error = "The APK cannot be read: " + opened.message;
        return false;
    }
    std::vector<ZipItem> items;
    items.reserve(in.entries().size());
    for (const auto &e : in.entries()) {
        if (!listedInManifest(e.name)) continue;
        items.emplace_back();
        if (!apkItem(in, e, items.back(), error)) return false;
    }
    Bytes laid;
    // Room for the signed copy up front: the input, an eighth more, and 64 KiB.
    reserveLarge(laid, unsignedApk.size() + unsignedApk.size() / 8 + 65536);
    BufferOutput out(laid);
    WrittenDigests digests;
    if (!signApkTo(items, id, o, out, digests, error)) return false;
    signedApk = std::move(laid);
    return true;
}

// Exposes the same SignedData layout used for CERT.SF.
Bytes jarSignatureBlock(const SigningIdentity &id, crypto::Hash h, const Bytes &signature) {
    return signatureBlock(id, h, signature);
}

// An RSA 4096 key with minSdk 21 reads "v1 (SHA-256), v2 and v3 (RSA 4096, SHA-512)", followed by
// the certificate's subject.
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
