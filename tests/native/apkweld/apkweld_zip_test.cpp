// The archive layer: what the writer lays out (alignment, headers, the same
// bytes for the same input), raw copies, and every kind of archive the
// reader refuses, each with its message and offset.
#include "apkweld_e2e_support.h"

#include "zip/zip.h"

#include <gtest/gtest.h>

using namespace apkweld;
using apkweld_e2e::tool;

namespace {

// Tests ZipWriter, alignApk and ZipArchive. Small helpers read and append little-endian 16- and
// 32-bit values at raw offsets, so tests can inspect or forge header fields. handZip builds
// archives laid out the way other tools write them, and these feed alignApk and the reader. The
// writer test checks entry order, header fields, alignment padding and repeatable bytes, then runs
// zipalign and unzip on the result. The align tests check raw copying and forced storing. The
// refusal tests pin the reader's exact message and offset for each broken or unsupported archive.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Little-endian: the bytes 0x21 0x38 read as 0x3821. at32 puts the second 16-bit half above the
// first.
std::uint16_t at16(const Bytes &b, std::size_t o) {
    return static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8));
}
std::uint32_t at32(const Bytes &b, std::size_t o) {
    return at16(b, o) | (static_cast<std::uint32_t>(at16(b, o + 2)) << 16);
}
// Only the low 16 bits of v are written, so callers pass lengths and counts that fit.
void push16(Bytes &b, std::uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void push32(Bytes &b, std::uint32_t v) { push16(b, v & 0xFFFF), push16(b, v >> 16); }

// An archive as other tools write it: no alignment, no UTF-8 flag, and a
// data descriptor instead of sizes in the local header when asked.
struct HandEntry {
    std::string name;
    std::string content;
    bool deflate = false;
    bool descriptor = false;
};
// For each entry, handZip writes the local header, name, data and an optional descriptor, and
// collects the matching central record in cd. It then appends cd and a 22-byte end record. No
// entry gets an extra field or comment, and offsets and sizes are 32-bit.
Bytes handZip(const std::vector<HandEntry> &entries) {
    Bytes out, cd;
    for (const auto &e : entries) {
        const Bytes content = text(e.content);
        // The CRC and uncompressed size always describe content; the compressed size describes
        // data, which is content itself when stored.
        const Bytes data = e.deflate ? deflateRaw(content.data(), content.size()) : content;
        const std::uint32_t crc = crc32Of(content.data(), content.size());
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // Flag bit 3 (value 8) announces a data descriptor; method 8 is deflate and 0 is stored.
        const std::uint16_t flags = e.descriptor ? 8 : 0, method = e.deflate ? 8 : 0;
        push32(out, 0x04034b50);
        push16(out, 20), push16(out, flags), push16(out, method), push16(out, 0x6000),
            push16(out, 0x5a21);
        // With a descriptor, the local header carries zeros for the CRC and sizes, and the real
        // values follow the data in the descriptor.
        push32(out, e.descriptor ? 0 : crc);
        push32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(data.size()));
        push32(out, e.descriptor ? 0 : static_cast<std::uint32_t>(content.size()));
        push16(out, static_cast<std::uint32_t>(e.name.size())), push16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), data.begin(), data.end());
        if (e.descriptor) {
            push32(out, 0x08074b50), push32(out, crc);
            push32(out, static_cast<std::uint32_t>(data.size()));
            push32(out, static_cast<std::uint32_t>(content.size()));
        }
        push32(cd, 0x02014b50);
        // Each central record has a 46-byte fixed part and then the name. The four zero 16-bit
        // fields are the extra length, comment length, start disk and internal attributes. The
        // refusal test relies on this size when it computes cd + 46 + 5.
        push16(cd, 0x031e), push16(cd, 20), push16(cd, flags), push16(cd, method);
        push16(cd, 0x6000), push16(cd, 0x5a21), push32(cd, crc);
        push32(cd, static_cast<std::uint32_t>(data.size()));
        push32(cd, static_cast<std::uint32_t>(content.size()));
        push16(cd, static_cast<std::uint32_t>(e.name.size()));
        push16(cd, 0), push16(cd, 0), push16(cd, 0), push16(cd, 0), push32(cd, 0x81a40000);
        push32(cd, offset);
        cd.insert(cd.end(), e.name.begin(), e.name.end());
    }
    const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), cd.begin(), cd.end());
    // The end record holds two zero disk numbers, the entry count twice, the directory size and
    // offset, and a zero comment length.
    push32(out, 0x06054b50), push16(out, 0), push16(out, 0);
    push16(out, static_cast<std::uint32_t>(entries.size()));
    push16(out, static_cast<std::uint32_t>(entries.size()));
    push32(out, static_cast<std::uint32_t>(cd.size())), push32(out, cdOffset), push16(out, 0);
    return out;
}

// A failed open is recorded and the test goes on with whatever the archive holds.
ZipArchive opened(const Bytes &b) {
    ZipArchive a;
    ZipResult r = ZipArchive::open(b, a);
    EXPECT_TRUE(r) << r.message << " at " << r.offset;
    return a;
}

// Failures come back as bracketed text instead of stopping the test, so EXPECT_EQ shows the reason
// next to the expected content.
std::string contentOf(const ZipArchive &a, const std::string &name) {
    const ZipEntry *e = a.find(name);
    if (!e) return "(missing)";
    Bytes b;
    std::string error;
    if (!a.read(*e, b, error)) return "(" + error + ")";
    return std::string(b.begin(), b.end());
}

// One folder is shared by every test here, and files with the same name overwrite each other.
fs::path scratch(const std::string &name) {
    const fs::path dir = fs::temp_directory_path() / "apkweld_zip_test";
    fs::create_directories(dir);
    return dir / name;
}

TEST(ApkweldZip, WritesEveryKindOfEntryAlignedAndReadsItBack) {
    const std::string big(5000, 'x');
    struct Case {
        const char *name;
        std::string content;
        bool compress;
        std::size_t alignment; // 0: deflated, not aligned
    } cases[] = {
        {"AndroidManifest.xml", "<manifest/>" + big, true, 0},
        {"resources.arsc", "arsc", false, 4},
        {"lib/arm64-v8a/libgame.so", "ELF" + big, false, 16384},
        {"assets/Caf\xC3\xA9 Jeu/a b.bas", "PRINT 1" + big, true, 0},
        {"res/drawable/x.png", "png", false, 4},
        {"assets/empty", "", false, 4},
        {"assets/empty.z", "", true, 0},
        {"res/", "", false, 4},
    };
    ZipWriter w;
    // The cases cover compressed and stored entries, one .so under lib/, a non-ASCII name with
    // spaces, empty files both ways, and a directory entry.
    for (const auto &c : cases) w.add(c.name, text(c.content), c.compress);
    const Bytes zip = w.finish();
    ASSERT_FALSE(zip.empty()) << w.error();
    ZipArchive a = opened(zip);
    ASSERT_EQ(a.entries().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const ZipEntry &e = a.entries()[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e.name, c.name) << "entries in the order added";
        EXPECT_EQ(contentOf(a, c.name), c.content);
        EXPECT_EQ(e.method, c.compress ? 8 : 0);
        // Only non-empty content is held to getting smaller, since the repeated 'x' runs compress
        // well while deflating nothing cannot shrink.
        if (c.compress && !c.content.empty()) {
            EXPECT_LT(e.compressedSize, e.size);
        }
        const std::size_t lh = e.localHeaderOffset, nameLen = e.name.size();
        EXPECT_EQ(at16(zip, lh + 6), 0x0800) << "UTF-8 flag, no data descriptor";
        EXPECT_EQ(at16(zip, lh + 10), 0) << "fixed time";
        EXPECT_EQ(at16(zip, lh + 12), 0x3821) << "fixed date, 2008-01-01";
        EXPECT_EQ(at32(zip, lh + 14), e.crc) << "local header carries the CRC";
        EXPECT_EQ(at32(zip, lh + 18), e.compressedSize) << "and the sizes";
        EXPECT_EQ(at32(zip, lh + 22), e.size);
        const std::size_t extraLen = at16(zip, lh + 28);
        // Deflated entries get no extra field at all. Stored ones must start their data on a
        // multiple of the case's alignment: 4, or 16384 for the .so.
        if (c.alignment == 0) {
            EXPECT_EQ(extraLen, 0u);
            continue;
        }
        EXPECT_EQ(e.dataOffset % c.alignment, 0u);
        // The padding is one extra field: 0xd935, its size, the alignment, zeros.
        ASSERT_GE(extraLen, 6u);
        // The extra field starts after the 30-byte fixed local header and the name.
        const std::size_t x = lh + 30 + nameLen;
        EXPECT_EQ(at16(zip, x), 0xd935);
        // The size value leaves out the field's own 4-byte id and size. For example, an extra
        // length of 10 gives a size of 6: the 2-byte alignment, then 4 zero bytes.
        EXPECT_EQ(at16(zip, x + 2), extraLen - 4);
        EXPECT_EQ(at16(zip, x + 4), c.alignment);
        for (size_t k = 6; k < extraLen; ++k) EXPECT_EQ(zip[x + k], 0) << k;
    }
    // The same entries give the same bytes.
    ZipWriter again;
    for (const auto &c : cases) again.add(c.name, text(c.content), c.compress);
    // Repeating the same adds must give an identical archive, which depends on the fixed time and
    // date seen above.
    EXPECT_EQ(again.finish(), zip);

    const fs::path file = scratch("kinds.zip");
    ASSERT_TRUE(writeFile(file, std::string(zip.begin(), zip.end())));
    int rc = -1;
    // zipalign -c only checks; with -p it also checks page alignment of stored .so files. unzip -t
    // tests every entry's CRC.
    std::string out = tool("zipalign", {"-c", "-p", "-v", "4", file.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    out = tool("unzip", {"-t", file.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
}

TEST(ApkweldZip, CopiesUntouchedEntriesRawAndStoresWhatAaptNeverCompresses) {
    // Another tool's archive: misaligned, data descriptors, no UTF-8 flag.
    const std::string long1(3000, 'a');
    // Each HandEntry lists name, content, deflate, descriptor. Deflated resources.arsc and pic.JPG
    // must come out stored, and three entries use data descriptors.
    const Bytes input = handZip({{"AndroidManifest.xml", "<manifest>" + long1, true, true},
                                 {"resources.arsc", "table" + long1, true, false},
                                 {"assets/pic.JPG", "jpeg" + long1, true, true},
                                 {"res/a.png", "png", false, false},
                                 {"lib/x86/libg.so", "elf", false, true},
                                 {"assets/sound.ogg", "ogg", false, false}});
    const fs::path in = scratch("hand.zip");
    ASSERT_TRUE(writeFile(in, std::string(input.begin(), input.end())));
    int rc = -1;
    // The input must fail zipalign first, or a passing check after alignApk would prove nothing.
    tool("zipalign", {"-c", "-p", "4", in.string()}, &rc);
    ASSERT_NE(rc, 0) << "the input is not aligned to begin with";

    ZipArchive source = opened(input);
    Bytes aligned;
    ZipResult r = alignApk(input, aligned);
    ASSERT_TRUE(r) << r.message;
    ZipArchive out = opened(aligned);
    ASSERT_EQ(out.entries().size(), source.entries().size());
    for (const auto &e : source.entries()) {
        SCOPED_TRACE(e.name);
        const ZipEntry *o = out.find(e.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(contentOf(out, e.name), contentOf(source, e.name));
        // storedUncompressed is true for resources.arsc and the upper-case .JPG, as well as the
        // png and ogg that were already stored. Only the first two change method, because they
        // arrived deflated.
        const bool mustStore = e.name == "resources.arsc" || e.name == "assets/pic.JPG";
        EXPECT_EQ(storedUncompressed(e.name), mustStore || e.name == "res/a.png" ||
                                                  e.name == "assets/sound.ogg");
        if (mustStore) {
            EXPECT_EQ(o->method, 0) << "inflated and stored";
        } else {
            // Every other entry keeps its method and its compressed bytes exactly as in the
            // source.
            EXPECT_EQ(o->method, e.method);
            ASSERT_EQ(o->compressedSize, e.compressedSize);
            EXPECT_TRUE(std::equal(out.rawData(*o), out.rawData(*o) + o->compressedSize,
                                   source.rawData(e)))
                << "the raw bytes, not deflated again";
        }
        EXPECT_EQ(at16(aligned, o->localHeaderOffset + 6), 0x0800);
        EXPECT_EQ(at32(aligned, o->localHeaderOffset + 18), o->compressedSize)
            << "sizes in the local header, not in a descriptor";
    }
    const fs::path file = scratch("aligned.zip");
    ASSERT_TRUE(writeFile(file, std::string(aligned.begin(), aligned.end())));
    std::string report = tool("zipalign", {"-c", "-p", "-v", "4", file.string()}, &rc);
    EXPECT_EQ(rc, 0) << report;
    // The .so under lib/ is aligned to 16384 even though it arrived with a data descriptor.
    EXPECT_EQ(out.find("lib/x86/libg.so")->dataOffset % 16384, 0u);

    // Aligning what is aligned changes nothing.
    Bytes twice;
    // Running alignApk on its own output must give identical bytes.
    ASSERT_TRUE(alignApk(aligned, twice));
    EXPECT_EQ(twice, aligned);
}

TEST(ApkweldZip, AlignedBaseApkPassesZipalignAndKeepsEveryEntry) {
    std::string raw;
    ASSERT_TRUE(readFile(apkweld_e2e::baseApk(), raw)) << apkweld_e2e::baseApk();
    const Bytes base(raw.begin(), raw.end());
    Bytes aligned;
    ASSERT_TRUE(alignApk(base, aligned));
    ZipArchive in = opened(base), out = opened(aligned);
    ASSERT_EQ(in.entries().size(), out.entries().size());
    for (size_t i = 0; i < in.entries().size(); ++i)
        EXPECT_EQ(contentOf(out, in.entries()[i].name), contentOf(in, in.entries()[i].name));
    // The last entry's data must end where the central directory begins, so nothing, such as the
    // base's old signing block, is left between them.
    EXPECT_EQ(out.entriesEnd(), out.centralDirectoryOffset()) << "the old signing block is gone";
    const fs::path file = scratch("base.apk");
    ASSERT_TRUE(writeFile(file, std::string(aligned.begin(), aligned.end())));
    int rc = -1;
    std::string report = tool("zipalign", {"-c", "-p", "-v", "4", file.string()}, &rc);
    EXPECT_EQ(rc, 0) << report;
}

TEST(ApkweldZip, RefusesWhatItDoesNotReadWithMessageAndOffset) {
    const Bytes good = handZip({{"a.txt", "first entry", false, false},
                                {"b.txt", "second one", true, false}});
    const ZipArchive g = opened(good);
    const std::size_t cd = g.centralDirectoryOffset(), eocd = g.endRecordOffset();
    // The first central record is 46 bytes plus the five-byte name a.txt, so the second starts
    // right after it.
    const std::size_t cdB = cd + 46 + 5; // second central record
    const std::size_t lhB = g.entries()[1].localHeaderOffset;
    struct Case {
        const char *what;
        Bytes archive;
        const char *message;
        std::size_t offset;
    };
    // Where the name of a one-entry archive's only record begins (content "x").
    auto nameAt = [](const std::string &name) { return 30 + name.size() + 1 + 46; };
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // Central record fields forged here: +8 flags, +10 method, +20 compressed size, +24 size, +42
    // local header offset. End record fields: +4 disk, +8 and +10 entry counts, +12 directory
    // size, +16 directory offset. When no end record is found, the offset is the input's length.
    // The same-name offset 64 + 47 is the second central record: two 32-byte local headers, then a
    // 47-byte first record. Overlap sets a.txt's sizes to 20, but its data holds only 11 bytes.
    const Case cases[] = {
        {"empty file", {}, "Not a ZIP archive: the file is too short (0 bytes)", 0},
        {"no end record", text(std::string(100, 'x')),
         "Not a ZIP archive, or cut short: no end of central directory record", 100},
        {"cut short", Bytes(good.begin(), good.end() - 1),
         "Not a ZIP archive, or cut short: no end of central directory record", good.size() - 1},
        {"ZIP64 counts", with([&](Bytes &b) { set16(b, eocd + 8, 0xFFFF), set16(b, eocd + 10, 0xFFFF); }),
         "The archive is in ZIP64 form, which apkweld does not read", eocd + 8},
        {"ZIP64 size in an entry", with([&](Bytes &b) { set32(b, cdB + 20, 0xFFFFFFFF); }),
         "The archive is in ZIP64 form, which apkweld does not read", cdB + 20},
        {"split over disks", with([&](Bytes &b) { set16(b, eocd + 4, 1); }),
         "The archive is split over several disks, which apkweld does not read", eocd + 4},
        {"encrypted entry", with([&](Bytes &b) { set16(b, cdB + 8, 1); }),
         "The entry b.txt is encrypted; apkweld does not read encrypted archives", cdB + 8},
        {"encrypted local header", with([&](Bytes &b) { set16(b, lhB + 6, 1); }),
         "The entry b.txt is encrypted; apkweld does not read encrypted archives", lhB + 6},
        {"bzip2 method", with([&](Bytes &b) { set16(b, cdB + 10, 12); }),
         "The entry b.txt uses compression method 12; apkweld reads only stored and deflated "
         "entries",
         cdB + 10},
        {"climbing name", handZip({{"assets/../../x", "x"}}),
         "The entry name assets/../../x climbs out of the archive with ..", nameAt("assets/../../x")},
        {"climbing name with backslashes", handZip({{"..\\x", "x"}}),
         "The entry name ..\\x climbs out of the archive with ..", nameAt("..\\x")},
        {"absolute name", handZip({{"/etc/passwd", "x"}}),
         "The entry name /etc/passwd is an absolute path", nameAt("/etc/passwd")},
        {"drive name", handZip({{"C:evil", "x"}}), "The entry name C:evil is an absolute path", nameAt("C:evil")},
        {"name with a line break", handZip({{"a\nName: b", "x"}}),
         "The entry name a\nName: b holds a control character", nameAt("a\nName: b")},
        {"name not UTF-8", handZip({{"caf\xE9", "x"}}), "An entry name is not UTF-8 text", nameAt("caf\xE9")},
        {"empty name", handZip({{"", "x"}}), "An entry has no name", nameAt("")},
        {"same name twice", handZip({{"a", "1"}, {"a", "2"}}),
         "Damaged archive: the entry a appears twice", 64 + 47},
        {"overlapping entries", with([&](Bytes &b) {
             // a.txt's stored data now reaches into b.txt's local header.
             set32(b, cd + 20, 20), set32(b, cd + 24, 20);
         }),
         "Damaged archive: the entries a.txt and b.txt overlap", lhB},
        {"local header elsewhere", with([&](Bytes &b) { set32(b, cdB + 42, 3); }),
         "Damaged archive: the local header of b.txt is not where the central directory says",
         cdB + 42},
        {"local header of another entry", with([&](Bytes &b) { b[lhB + 30] = 'c'; }),
         "Damaged archive: the local header of b.txt names another entry", lhB + 30},
        {"data past the directory", with([&](Bytes &b) { set32(b, cdB + 20, 5000); }),
         "Damaged archive: the data of b.txt runs into the central directory", lhB},
        {"stored sizes differ", with([&](Bytes &b) { set32(b, cd + 24, 12); }),
         "Damaged archive: the stored entry a.txt has two different sizes", cd + 20},
        {"impossible inflated size", with([&](Bytes &b) { set32(b, cdB + 24, 0x7FFFFFFF); }),
         "Damaged archive: the entry b.txt claims more content than its compressed data can "
         "hold",
         cdB + 24},
        {"directory end elsewhere", with([&](Bytes &b) { set32(b, eocd + 16, static_cast<std::uint32_t>(cd + 1)); }),
         "Damaged archive: the central directory does not end where the end record begins",
         eocd + 12},
        {"too few records", with([&](Bytes &b) { set16(b, eocd + 8, 3), set16(b, eocd + 10, 3); }),
         "Damaged archive: central directory record 3 is missing", eocd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipArchive a;
        // Each case must fail with its exact message and with the offset of the field or record
        // that showed the fault.
        ZipResult r = ZipArchive::open(c.archive, a);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.offset, c.offset);
    }
}

TEST(ApkweldZip, ReadingChecksTheContent) {
    Bytes zip = handZip({{"a.txt", "stored content", false, false},
                         {"b.txt", std::string(200, 'b'), true, false}});
    ZipArchive clean = opened(zip);
    const ZipEntry a = clean.entries()[0], b = clean.entries()[1];
    // Opening still succeeds, because the damage is only found when the content is read.
    zip[a.dataOffset + 3] ^= 1;
    zip[b.dataOffset + 1] ^= 0x40;
    ZipArchive damaged = opened(zip);
    Bytes content;
    std::string error;
    EXPECT_FALSE(damaged.read(damaged.entries()[0], content, error));
    EXPECT_EQ(error, "The entry a.txt is damaged: its content fails its CRC check");
    EXPECT_FALSE(damaged.read(damaged.entries()[1], content, error));
    // A flipped deflated byte may either break inflation or inflate to the wrong content, so
    // either message passes.
    EXPECT_TRUE(error == "The entry b.txt cannot be inflated: its data is damaged" ||
                error == "The entry b.txt is damaged: its content fails its CRC check")
        << error;
    // Every shorter piece of a good archive is refused, never read past.
    const Bytes good = handZip({{"a.txt", "stored content", false, true}});
    // Every prefix is refused, from the empty one up to one byte short of the whole archive, which
    // uses a data descriptor.
    for (size_t n = 0; n < good.size(); ++n) {
        ZipArchive part;
        EXPECT_FALSE(ZipArchive::open(Bytes(good.begin(), good.begin() + n), part)) << n;
    }
}

} // namespace
