// The string pool of the compiled resource formats: both encodings and
// their length forms, appends that leave the stored strings and styles as
// they are, and the refusals of damaged pools.
#include "res/string_pool.h"

#include <gtest/gtest.h>

using namespace apkweld;
using namespace apkweld::res;

namespace {

// A pool chunk written by hand: strings already encoded, styles as words.
Bytes poolChunk(std::uint32_t flags, const std::vector<Bytes> &strings,
                const std::vector<std::vector<std::uint32_t>> &styles = {}) {
    // Lays out a pool chunk: a 28-byte header, the string offsets, the style offsets, the strings
    // padded to four bytes, then the style words. With two strings and one style, the strings
    // start at 28 + 4 × 3 = 40. Without styles, the styles-start field stays 0.
    Bytes data, styleData;
    std::vector<std::uint32_t> offsets, styleOffsets;
    for (const auto &s : strings) {
        offsets.push_back(static_cast<std::uint32_t>(data.size()));
        data.insert(data.end(), s.begin(), s.end());
    }
    padTo4(data);
    for (const auto &words : styles) {
        styleOffsets.push_back(static_cast<std::uint32_t>(styleData.size()));
        for (std::uint32_t w : words)
            put32(styleData, w);
    }
    Bytes out;
    const std::uint32_t stringsStart =
        28 + 4 * static_cast<std::uint32_t>(offsets.size() + styleOffsets.size());
    put16(out, kStringPoolChunk);
    put16(out, 28);
    put32(out, static_cast<std::uint32_t>(stringsStart + data.size() + styleData.size()));
    put32(out, static_cast<std::uint32_t>(offsets.size()));
    put32(out, static_cast<std::uint32_t>(styleOffsets.size()));
    put32(out, flags);
    put32(out, stringsStart);
    put32(out, styles.empty() ? 0 : static_cast<std::uint32_t>(stringsStart + data.size()));
    for (auto o : offsets)
        put32(out, o);
    for (auto o : styleOffsets)
        put32(out, o);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), styleData.begin(), styleData.end());
    return out;
}

Bytes utf8String(const std::string &s) {
    // Both length bytes hold the byte count, so only strings under 128 bytes fit this helper.
    Bytes b{static_cast<std::uint8_t>(s.size()), static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes utf16String(const std::u16string &s) {
    Bytes b;
    // One 16-bit length and a 16-bit zero terminator, so the text must stay under 32768 units.
    put16(b, static_cast<std::uint16_t>(s.size()));
    for (char16_t c : s)
        put16(b, c);
    put16(b, 0);
    return b;
}

// Pool flags: kUtf8 selects UTF-8 strings, and kSorted marks a sorted pool.
constexpr std::uint32_t kUtf8 = 0x100, kSorted = 1;

// Reads a pool from the start of the buffer and fails the test on any refusal, returning whatever
// was read.
StringPool read(const Bytes &b) {
    StringPool p;
    const ResResult r = StringPool::read(b.data(), b.size(), 0, p);
    EXPECT_TRUE(r) << r.message << " at " << r.offset;
    return p;
}

// A pool read and written back must give the very bytes it came from in either encoding, and
// UTF-16 strings are handed back as UTF-8.
TEST(ApkweldStringPool, ReadsAndWritesBothEncodingsUnchanged) {
    for (const bool utf8 : {true, false}) {
        const Bytes chunk = utf8 ? poolChunk(kUtf8, {utf8String("name"), utf8String(""),
                                                     utf8String("\xc3\xa9t\xc3\xa9")})
                                 : poolChunk(0, {utf16String(u"name"), utf16String(u""),
                                                 utf16String(u"\u00e9t\u00e9")});
        const StringPool p = read(chunk);
        EXPECT_EQ(p.utf8(), utf8);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p.at(0), "name");
        EXPECT_EQ(p.at(1), "");
        EXPECT_EQ(p.at(2), "\xc3\xa9t\xc3\xa9");
        EXPECT_EQ(p.find("name"), 0);
        EXPECT_EQ(p.find("name", 1), -1);
        Bytes out;
        p.write(out);
        EXPECT_EQ(out, chunk);
    }
}

// Appended strings use the pool's encoding and its length forms: one byte
// (or unit) up to 127 (32767), two above; characters beyond the first
// plane count as two UTF-16 units.
TEST(ApkweldStringPool, AppendsInThePoolsEncoding) {
    const std::string longText(200, 'x'), emoji = "\xf0\x9f\x98\x80";
    struct Case {
        bool utf8;
        std::string text;
        Bytes prefix;
    } cases[] = {
        {true, "ab", {2, 2, 'a'}},
        {true, longText, {0x80, 200, 0x80, 200, 'x'}},
        {true, emoji, {2, 4, 0xf0}},
        {true, "\xc3\xa9", {1, 2, 0xc3}},
        {false, "ab", {2, 0, 'a', 0}},
        {false, std::string(40000, 'y'), {0x00, 0x80, 0x40, 0x9c, 'y', 0}},
        {false, emoji, {2, 0, 0x3d, 0xd8, 0x00, 0xde}},
    };
    for (const auto &c : cases) {
        StringPool p = read(poolChunk(c.utf8 ? kUtf8 : 0, {}));
        std::uint32_t index = 99;
        ASSERT_TRUE(p.append(c.text, index));
        EXPECT_EQ(index, 0u);
        Bytes out;
        p.write(out);
        // Header offset 20 holds where the strings start, so the first appended string's length
        // forms are read from there.
        const std::size_t stringsStart = get32(out.data() + 20);
        // Worked values: 200 UTF-8 characters need the two-byte form 0x80 0xC8 for both counts.
        // 40000 UTF-16 units exceed 32767 and become the units 0x8000 and 0x9C40, each written low
        // byte first. A four-byte UTF-8 character counts as 2 units and 4 bytes.
        EXPECT_EQ(Bytes(out.begin() + stringsStart, out.begin() + stringsStart + c.prefix.size()),
                  c.prefix)
            << c.text.size();
        // Appends keep the chunk a multiple of four bytes.
        EXPECT_EQ(out.size() % 4, 0u);
        EXPECT_EQ(read(out).at(0), c.text);
    }
}

TEST(ApkweldStringPool, AppendsLeaveStringsAndStylesAsTheyAre) {
    // String 0 has a bold span over characters 0-2 named by string 1.
    const Bytes chunk = poolChunk(kUtf8 | kSorted, {utf8String("bold text"), utf8String("b")},
                                  {{1, 0, 2, 0xffffffff}, {0xffffffff}});
    StringPool p = read(chunk);
    EXPECT_TRUE(p.sorted());
    // Inserting before a styled string is refused because it would shift the index the style
    // belongs to; appends leave existing indices alone.
    EXPECT_FALSE(p.insert(0, "refused")) << "a style belongs to the string that would move";
    std::uint32_t index = 0;
    ASSERT_TRUE(p.append("new", index));
    // The sorted flag is cleared here after appending, and the written pool must show it cleared.
    p.clearSorted();
    EXPECT_EQ(index, 2u);
    Bytes out;
    p.write(out);
    const StringPool back = read(out);
    EXPECT_FALSE(back.sorted());
    EXPECT_EQ(back.styleCount(), 2u);
    EXPECT_EQ(back.at(0), "bold text");
    EXPECT_EQ(back.at(2), "new");
    // The style data, after the strings, is the same words.
    const std::size_t stylesStart = get32(out.data() + 24);
    EXPECT_EQ(Bytes(out.begin() + stylesStart, out.end()),
              Bytes(chunk.begin() + get32(chunk.data() + 24), chunk.end()));
}

TEST(ApkweldStringPool, InsertMovesTheStringsAfter) {
    StringPool p = read(poolChunk(0, {utf16String(u"a"), utf16String(u"b")}));
    // Inserting at 1 pushes "b" to index 2, and the written pool keeps that order.
    ASSERT_TRUE(p.insert(1, "new"));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p.at(0), "a");
    EXPECT_EQ(p.at(1), "new");
    EXPECT_EQ(p.at(2), "b");
    Bytes out;
    p.write(out);
    EXPECT_EQ(read(out).at(2), "b");
}

TEST(ApkweldStringPool, RefusesDamagedPools) {
    // In the good pool, the strings start at 40, five bytes each, padded to 12. The styles start
    // at 52, with one style whose span names string 0 and ends with the 0xffffffff marker at 64.
    const Bytes good =
        poolChunk(kUtf8, {utf8String("ab"), utf8String("cd")}, {{0, 0, 1, 0xffffffff}});
    struct Case {
        const char *what;
        std::function<void(Bytes &)> damage;
        const char *message;
        std::size_t offset;
    } cases[] = {
        {"cut", [](Bytes &b) { b.resize(6); }, "a chunk header is cut off", 0},
        {"type", [](Bytes &b) { b[0] = 2; }, "a string pool was expected", 0},
        {"header", [](Bytes &b) { b[2] = 20; }, "the string pool header is too short", 2},
        {"count", [](Bytes &b) { set32(b, 8, 0x40000000); },
         "the string pool counts more strings than it holds", 8},
        {"start", [](Bytes &b) { set32(b, 20, 30); }, "the strings of the pool start outside it",
         20},
        {"offset", [](Bytes &b) { set32(b, 28, 200); }, "a string runs past the pool (string 0)",
         28},
        {"terminator", [](Bytes &b) { b[get32(b.data() + 20) + 4] = 'x'; },
         "a string lacks its terminating zero (string 0)", 40},
        {"styles", [](Bytes &b) { set32(b, 24, 0); },
         "the string pool has styles but no style data", 24},
        {"span", [](Bytes &b) { set32(b, get32(b.data() + 24), 7); },
         "a style names a string outside the pool", 52},
        {"unended", [](Bytes &b) { set32(b, b.size() - 4, 0); }, "a style runs past the pool", 36},
    };
    for (const auto &c : cases) {
        Bytes b = good;
        c.damage(b);
        StringPool p;
        const ResResult r = StringPool::read(b.data(), b.size(), 0, p);
        EXPECT_FALSE(r) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // Each refusal names an offset. Header faults name their field's position: 8 for the
        // string count, 20 for the strings start, 24 for the styles start and 28 for the first
        // string offset. A missing terminator is reported at the string's start, 40, a bad span at
        // 52, and an unended style at its offset entry, 36.
        EXPECT_EQ(r.offset, c.offset) << c.what;
    }
}

} // namespace
