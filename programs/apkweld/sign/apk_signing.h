// What the APK signer and its verifier share: the constants of the APK
// Signing Block, the content digest of the v2 and v3 schemes, the manifest
// form of v1 (JAR signing), and the little-endian length-prefixed values the
// signing block is made of.
#pragma once

#include "crypto/crypto.h"
#include "zip/zip.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apkweld {
namespace apksig {

constexpr std::uint32_t kV2BlockId = 0x7109871a;
constexpr std::uint32_t kV3BlockId = 0xf05368c0;
// The pair that pads the signing block to a multiple of 4096 bytes.
constexpr std::uint32_t kPaddingBlockId = 0x42726577;
// In v2 signed data: "this APK was also signed with v3", so that stripping
// the v3 signature fails on the platforms that know v3.
constexpr std::uint32_t kStrippingProtectionId = 0xbeeff00d;
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kChunkSize = 1024 * 1024;
constexpr char kBlockMagic[] = "APK Sig Block 42"; // 16 bytes, no terminator in the file

// Signature algorithm ids of the schemes.
constexpr std::uint32_t kRsaPkcs1Sha256 = 0x0103;
constexpr std::uint32_t kRsaPkcs1Sha512 = 0x0104;
constexpr std::uint32_t kEcdsaSha256 = 0x0201;
constexpr std::uint32_t kEcdsaSha512 = 0x0202;
// The platforms a v3 signer names: these algorithms from Android 7.0 on, to
// every later version.
constexpr std::uint32_t kV3MinSdk = 24;
constexpr std::uint32_t kV3MaxSdk = 0x7fffffff;

// The digest an algorithm id signs with; false for an id we do not know.
bool algorithmHash(std::uint32_t algorithm, crypto::Hash &hash);

// The digests of one part of the file in 1 MiB chunks, each chunk digested
// with 0xa5 and its length before it (spread over the cores).
std::vector<Bytes> chunkDigests(crypto::Hash hash, const std::uint8_t *data, std::size_t size);
// The digest of one chunk.
Bytes chunkDigest(crypto::Hash hash, const std::uint8_t *data, std::size_t size);
// The content digest over the chunk digests of the three parts in order:
// 0x5a and their count before them.
Bytes topDigest(crypto::Hash hash, const std::vector<Bytes> &chunks);

// What the signer digested of the file it wrote, each once and from the
// bytes written: the verifier takes these rather than digest the same
// bytes again.
struct WrittenDigests {
    struct Entry {
        // What the digest was made of: the data there, inflated as the
        // method says to the size, its CRC checked.
        std::uint64_t dataOffset = 0, compressedSize = 0, size = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        Bytes digest;
    };
    crypto::Hash entryHash = crypto::Hash::Sha256;
    std::map<std::uint64_t, Entry> entries; // by local header offset
    // The chunk digests of everything before the signing block.
    crypto::Hash chunkHash = crypto::Hash::Sha256;
    std::uint64_t blockStart = 0;
    std::vector<Bytes> chunks;
};

// The v2/v3 content digest: the three parts of the APK in 1 MiB chunks, each
// chunk digested with 0xa5 and its length before it, and the chunk digests
// with 0x5a and their count before them.
Bytes contentDigest(crypto::Hash hash, const std::uint8_t *entries, std::size_t entriesSize,
                    const std::uint8_t *centralDirectory, std::size_t centralDirectorySize,
                    const Bytes &endRecord);

// The digest of an entry's content, its CRC checked on the way (a stored
// entry is digested where it lies).
bool entryDigest(const ZipArchive &a, const ZipEntry &e, crypto::Hash h, Bytes &digest,
                 std::string &error);
// The same for an entry whose raw bytes lie at raw.
bool entryDigest(const std::uint8_t *raw, const ZipEntry &e, crypto::Hash h, Bytes &digest,
                 std::string &error);
// The digests of several entries, spread over the processor's cores (as
// apksigner spreads them): inflating and digesting is most of the work.
// On failure `error` is that of the first entry that failed.
bool entryDigests(const ZipArchive &a, const std::vector<const ZipEntry *> &entries,
                  crypto::Hash h, std::vector<Bytes> &digests, std::string &error);

// Runs work(0) ... work(count - 1) on up to four threads and waits for all.
void forEachInParallel(std::size_t count, const std::function<void(std::size_t)> &work);

// Whether MANIFEST.MF lists an entry: everything but folders and the
// signature files of META-INF itself (MANIFEST.MF, *.SF, *.RSA, *.DSA, *.EC, SIG-*).
bool listedInManifest(const std::string &name);

// One attribute line of a manifest ("Name: value" + CR LF), wrapped as Java
// does: 70 bytes on the first line, then lines of a space and 69 bytes.
std::string manifestAttribute(const std::string &name, const std::string &value);

// A manifest (MANIFEST.MF or a .SF) read into its sections; each keeps its
// bytes as they are in the file, for the digests of the .SF.
struct ManifestSection {
    std::string raw;
    std::vector<std::pair<std::string, std::string>> attributes;
    const std::string *find(const std::string &name) const;
};
bool parseManifest(const std::string &text, ManifestSection &main,
                   std::vector<ManifestSection> &sections, std::string &error);

std::string base64(const Bytes &data);
bool unbase64(const std::string &text, Bytes &out);

} // namespace apksig
} // namespace apkweld
