/*
 * Computes what APK signing and verification share: the chunked v2/v3 content digest, per-entry
 * digests with their CRC checked, the text form of v1 manifests and a parser for it, and base64.
 * Chunk digests and entry digests both run through forEachInParallel. It hands out indices from
 * one atomic counter, so each work item writes only its own slot of a vector sized beforehand and
 * needs no lock. contentDigest runs chunkDigests over the three parts in file order and passes all
 * the results to topDigest.
 */
#include "sign/apk_signing.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

namespace apkweld {
namespace apksig {

// An RSA id and an ECDSA id of the same digest size map to the same hash; the caller learns the
// hash but not the key type, and an unknown id leaves hash unchanged.
bool algorithmHash(std::uint32_t algorithm, crypto::Hash &hash) {
    switch (algorithm) {
    case kRsaPkcs1Sha256:
    case kEcdsaSha256: hash = crypto::Hash::Sha256; return true;
    case kRsaPkcs1Sha512:
    case kEcdsaSha512: hash = crypto::Hash::Sha512; return true;
    default: return false;
    }
}

Bytes chunkDigest(crypto::Hash hash, const std::uint8_t *data, std::size_t size) {
    crypto::Hasher h(hash);
    Bytes head{0xa5};
    // The cast keeps 32 bits; the callers here pass at most kChunkSize bytes.
    put32(head, static_cast<std::uint32_t>(size));
    h.update(head.data(), head.size());
    h.update(data, size);
    return h.finish();
}

std::vector<Bytes> chunkDigests(crypto::Hash hash, const std::uint8_t *data, std::size_t size) {
    // Rounds up: 2.5 MiB gives 3 chunks of 1 MiB, 1 MiB and 0.5 MiB; a size of 0 gives an empty
    // vector.
    const std::size_t count = (size + kChunkSize - 1) / kChunkSize;
    std::vector<Bytes> digests(count);
    forEachInParallel(count, [&](std::size_t i) {
        const std::size_t at = i * kChunkSize;
        // The last chunk takes only the remainder, size - at; each index writes its own element,
        // so no two threads touch the same one.
        digests[i] = chunkDigest(hash, data + at, std::min(kChunkSize, size - at));
    });
    return digests;
}

Bytes topDigest(crypto::Hash hash, const std::vector<Bytes> &chunks) {
    Bytes top{0x5a};
    // The count is of all chunks across all parts, so the caller passes them already joined in
    // file order.
    put32(top, static_cast<std::uint32_t>(chunks.size()));
    for (const Bytes &d : chunks) top.insert(top.end(), d.begin(), d.end());
    return crypto::hash(hash, top.data(), top.size());
}

Bytes contentDigest(crypto::Hash hash, const std::uint8_t *entries, std::size_t entriesSize,
                    const std::uint8_t *centralDirectory, std::size_t centralDirectorySize,
                    const Bytes &endRecord) {
    // The order entries, central directory, end record is part of the digest; changing it changes
    // the result.
    std::vector<Bytes> all = chunkDigests(hash, entries, entriesSize);
    for (Bytes &d : chunkDigests(hash, centralDirectory, centralDirectorySize))
        all.push_back(std::move(d));
    for (Bytes &d : chunkDigests(hash, endRecord.data(), endRecord.size()))
        all.push_back(std::move(d));
    return topDigest(hash, all);
}

// The digest of an entry's content, its CRC checked on the way.
bool entryDigest(const ZipArchive &a, const ZipEntry &e, crypto::Hash h, Bytes &digest,
                 std::string &error) {
    // Forwards the entry's raw bytes as they lie in the archive.
    return entryDigest(a.rawData(e), e, h, digest, error);
}

bool entryDigest(const std::uint8_t *raw, const ZipEntry &e, crypto::Hash h, Bytes &digest,
                 std::string &error) {
    // Method 0 is stored: the raw bytes are the content itself, hashed in place after their CRC
    // matches.
    if (e.method == 0) {
        if (crc32Of(raw, static_cast<std::size_t>(e.size)) != e.crc) {
            error = "The entry " + e.name + " is damaged: its content fails its CRC check";
            return false;
        }
        digest = crypto::hash(h, raw, static_cast<std::size_t>(e.size));
        return true;
    }
    // Inflated piece by piece into the digest: an entry of many megabytes
    // needs no buffer of its size.
    crypto::Hasher hasher(h);
    // Filled by inflateRawPieces as it inflates; it is compared only afterwards, because a stream
    // that inflates without error may still be damaged.
    std::uint32_t crc = 0;
    if (!inflateRawPieces(
            raw, static_cast<std::size_t>(e.compressedSize),
            static_cast<std::size_t>(e.size),
            [&](const std::uint8_t *piece, std::size_t n) { hasher.update(piece, n); }, crc)) {
        error = "The entry " + e.name + " cannot be inflated: its data is damaged";
        return false;
    }
    if (crc != e.crc) {
        error = "The entry " + e.name + " is damaged: its content fails its CRC check";
        return false;
    }
    digest = hasher.finish();
    return true;
}

bool entryDigests(const ZipArchive &a, const std::vector<const ZipEntry *> &entries,
                  crypto::Hash h, std::vector<Bytes> &digests, std::string &error) {
    // Both vectors are sized up front so each worker writes only its own element; the bool from
    // entryDigest is dropped because a non-empty error string carries the failure.
    digests.assign(entries.size(), Bytes());
    std::vector<std::string> errors(entries.size());
    forEachInParallel(entries.size(), [&](std::size_t i) {
        entryDigest(a, *entries[i], h, digests[i], errors[i]);
    });
    // Scanning in index order reports the failure of the lowest index, whichever thread finished
    // first; every entry is digested even after one fails.
    for (const std::string &e : errors)
        if (!e.empty()) {
            error = e;
            return false;
        }
    return true;
}

void forEachInParallel(std::size_t count, const std::function<void(std::size_t)> &work) {
    // Capped at count, at 4 and at the core count; hardware_concurrency may report 0, hence the
    // max with 1. With count 2 on 8 cores there are 2 threads: this one and one helper.
    const std::size_t threads =
        std::min<std::size_t>({count, 4, std::max(1u, std::thread::hardware_concurrency())});
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        // next++ is atomic, so each index is taken by exactly one thread; a thread stops at its
        // first index at or past count.
        for (std::size_t i; (i = next++) < count;) work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    // The calling thread works too, so a count of 1 runs inline with no thread created, and 0 runs
    // nothing.
    run();
    for (auto &t : helpers) t.join();
}

bool listedInManifest(const std::string &name) {
    if (name.empty() || name.back() == '/') return false;
    static const std::string meta = "META-INF/";
    // Outside META-INF/ every file is listed, and so is anything in a subfolder of META-INF; only
    // files at its top level can be excluded.
    if (name.compare(0, meta.size(), meta) != 0) return true;
    if (name.find('/', meta.size()) != std::string::npos) return true;
    std::string file = name.substr(meta.size());
    // Lowercased so that CERT.SF and cert.sf are excluded alike.
    for (char &c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char *s) {
        const std::string suffix(s);
        return file.size() >= suffix.size() &&
               file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return !(file == "manifest.mf" || endsWith(".sf") || endsWith(".rsa") || endsWith(".dsa") ||
             endsWith(".ec") || file.compare(0, 4, "sig-") == 0);
}

std::string manifestAttribute(const std::string &name, const std::string &value) {
    const std::string line = name + ": " + value;
    std::string out;
    std::size_t at = 0;
    // The limit counts bytes, so a character of several bytes may be split
    // between lines; readers join the lines before decoding them.
    do {
        const std::size_t room = at == 0 ? 70 : 69;
        const std::size_t n = std::min(line.size() - at, room);
        if (at > 0) out += "\r\n ";
        out.append(line, at, n);
        at += n;
    } while (at < line.size());
    return out + "\r\n";
}

const std::string *ManifestSection::find(const std::string &name) const {
    // Returns the first attribute of that name; the pointer is valid only while attributes is not
    // changed.
    for (const auto &a : attributes)
        if (a.first == name) return &a.second;
    return nullptr;
}

bool parseManifest(const std::string &text, ManifestSection &main,
                   std::vector<ManifestSection> &sections, std::string &error) {
    main = ManifestSection();
    sections.clear();
    ManifestSection *current = &main;
    std::size_t sectionStart = 0, pos = 0;
    bool inSection = true; // the main section begins at once
    while (pos < text.size()) {
        // CR LF, a lone CR or a lone LF each end a line; text whose last line has no ending is
        // rejected.
        std::size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string::npos) {
            error = "a manifest line does not end with a line break";
            return false;
        }
        const std::string line = text.substr(pos, eol - pos);
        std::size_t next = eol + 1;
        if (text[eol] == '\r' && next < text.size() && text[next] == '\n') ++next;
        // A blank line closes the open section, and raw keeps its bytes including that blank line,
        // which is what a .SF digests. Further blank lines are skipped.
        if (line.empty()) {
            if (inSection) {
                current->raw = text.substr(sectionStart, next - sectionStart);
                inSection = false;
            }
            pos = next;
            continue;
        }
        if (!inSection) {
            sections.emplace_back();
            // current is taken anew right after emplace_back, so a reallocation of sections never
            // leaves it dangling.
            current = &sections.back();
            sectionStart = pos;
            inSection = true;
        }
        if (line[0] == ' ') {
            if (current->attributes.empty()) {
                error = "a manifest continues a line that is not there";
                return false;
            }
            // The leading space is dropped and the rest is appended, joining the pieces that
            // manifestAttribute split.
            current->attributes.back().second += line.substr(1);
        } else {
            const std::size_t colon = line.find(": ");
            // colon == 0 rejects an empty attribute name.
            if (colon == std::string::npos || colon == 0) {
                error = "a manifest line is not an attribute: " + line;
                return false;
            }
            current->attributes.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
        pos = next;
    }
    // A text that ends without a blank line keeps the open section's bytes through to the end.
    if (inSection) current->raw = text.substr(sectionStart);
    return true;
}

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64(const Bytes &data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with missing bytes as zero; a single byte yields
        // two characters and then "==".
        const std::uint32_t n = (static_cast<std::uint32_t>(data[i]) << 16) |
                                (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                                (i + 2 < data.size() ? data[i + 2] : 0);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < data.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

bool unbase64(const std::string &text, Bytes &out) {
    out.clear();
    // Only whole 4-character groups are accepted, so unpadded input fails.
    if (text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t n = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const char *p = c ? std::char_traits<char>::find(kBase64, 64, c) : nullptr;
            // '=' is accepted only in the third and fourth places of the last group; the shift
            // keeps the real bits where they belong.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                n <<= 6;
                continue;
            }
            // pad being set rejects any real character after a '='.
            if (!p || pad) return false;
            n = (n << 6) | static_cast<std::uint32_t>(p - kBase64);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // Two pads yield one byte, one pad two bytes, none three.
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return true;
}

} // namespace apksig
} // namespace apkweld
