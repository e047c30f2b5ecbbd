// resources.arsc: tables read and written again give the same bytes, in
// every form of index and entry; edits append and point rather than
// change; damaged tables are refused with what failed and where.
#include "apkweld_res_support.h"
#include "res/arsc.h"

using namespace apkweld;
using namespace apkweld::res;
using namespace apkweld_res;

namespace {

// A table with every form: strings (dense 32-bit index, one entry shared by
// two ids, one id without value), bools (16-bit index, compact entries),
// arrays (a map entry), drawables (sparse index, two densities).
Bytes sample() {
    using namespace synth;
    // Key 0 with pool string 1, "hello"; the 32-bit index gives ids 0 and 2 the same offset 0 and
    // marks id 1 as having no entry with 0xffffffff.
    Bytes stringEntries = entry(0, kTypeString, 1);
    Bytes stringIndex;
    put32(stringIndex, 0);
    put32(stringIndex, 0xffffffff);
    put32(stringIndex, 0);
    // Two compact boolean entries, keys 3 and 4, holding true as 0xffffffff and false as 0.
    Bytes boolEntries = compactEntry(3, kTypeBoolean, 0xffffffff);
    Bytes more = compactEntry(4, kTypeBoolean, 0);
    boolEntries.insert(boolEntries.end(), more.begin(), more.end());
    // A 16-bit index counts offsets in 4-byte units, so 2 points at byte 8, just past the first
    // compact entry; 0xffff marks id 1 as empty.
    Bytes boolIndex;
    put16(boolIndex, 0);
    put16(boolIndex, 0xffff);
    put16(boolIndex, 2);
    Bytes arrayIndex;
    put32(arrayIndex, 0);
    // A sparse index is a list of id and offset pairs: here only id 1, at offset 0.
    Bytes drawableIndex;
    put16(drawableIndex, 1);
    put16(drawableIndex, 0);
    // The second drawable chunk uses the same index and differs by its config and by pointing at
    // pool string 2.
    Bytes hdpiIndex = drawableIndex;
    // The pool holds the two drawable paths, "hello" and "item"; the key strings are indexed by
    // the entries' first arguments, so key 6 is "d1" and key 5 is "a0".
    return table(
        {"res/drawable/a.png", "hello", "res/drawable-hdpi-v4/a.png", "item"},
        {package(0x7f, "com.nuv.basic", {"string", "bool", "array", "drawable"},
                 {"s0", "s1", "s2", "b0", "b2", "a0", "d1"},
                 {spec(1, {0, 0, 0}), type(1, 0, config(), 3, stringIndex, stringEntries),
                  spec(2, {0, 0, 0}),
                  type(2, ArscType::kOffset16, config(), 3, boolIndex, boolEntries), spec(3, {0}),
                  type(3, 0, config(), 1, arrayIndex,
                       mapEntry(5, {{arrayItem(0), {8, kTypeString, 3}}})),
                  spec(4, {0, 0x100}),
                  type(4, ArscType::kSparse, config(), 1, drawableIndex, entry(6, kTypeString, 0)),
                  type(4, ArscType::kSparse, config({{14, 240}, {24, 4}}), 1, hdpiIndex,
                       entry(6, kTypeString, 2))})});
}

ArscTable readTable(const Bytes &b) {
    ArscTable t;
    const ResResult r = ArscTable::read(b, t);
    // A failed read is reported with its message and offset but does not stop the test, so later
    // checks still run on whatever was read.
    EXPECT_TRUE(r) << r.message << " at " << r.offset;
    return t;
}

TEST(ApkweldArsc, TablesReadAndWrittenGiveTheSameBytes) {
    const Bytes &base = baseEntry("resources.arsc");
    // Both the real base table and the synthetic sample must round-trip to identical bytes.
    EXPECT_EQ(readTable(base).write(), base);
    const Bytes s = sample();
    EXPECT_EQ(readTable(s).write(), s);
}

TEST(ApkweldArsc, EveryFormIsRead) {
    const ArscTable t = readTable(sample());
    const ArscPackage &pkg = *t.app();
    EXPECT_EQ(pkg.packageName(), "com.nuv.basic");
    const ArscType &strings = *pkg.types(1).front();
    // The shared entry is stored once; ids 0 and 2 both map to its slot.
    EXPECT_EQ(strings.slots, (std::vector<std::int32_t>{0, -1, 0}));
    EXPECT_EQ(strings.entries.size(), 1u);
    EXPECT_EQ(t.strings().at(strings.entry(2)->value.data), "hello");
    const ArscType &bools = *pkg.types(2).front();
    EXPECT_EQ(bools.flags, ArscType::kOffset16);
    ASSERT_NE(bools.entry(2), nullptr);
    EXPECT_TRUE(bools.entry(0)->compact());
    EXPECT_EQ(bools.entry(0)->value, (ResValue{8, kTypeBoolean, 0xffffffff}));
    EXPECT_EQ(pkg.entryName(2, 2), "b2");
    EXPECT_EQ(pkg.types(3).front()->entry(0)->map.size(), 1u);
    const auto drawables = pkg.types(4);
    ASSERT_EQ(drawables.size(), 2u);
    // In the sparse chunk id 0 has no slot and id 1 sits at offset 0.
    EXPECT_EQ(drawables[1]->slots, (std::vector<std::int32_t>{-1, 0}));
    std::string name;
    // 0x7f040001 is package 0x7f, type 4, id 1, so it names drawable/d1; id 1 of the string type
    // has no value, and package 0x01 is not the app's.
    EXPECT_TRUE(t.referenceName(0x7f040001, name));
    EXPECT_EQ(name, "drawable/d1");
    EXPECT_FALSE(t.referenceName(0x7f010001, name)) << "no value";
    EXPECT_FALSE(t.referenceName(0x01040001, name)) << "the framework's";
}

// An edit of an entry two ids share gives the edited id an entry of its
// own; a new name gets a new id in every form of index; the pool keeps its
// strings and the sorted flag goes.
TEST(ApkweldArsc, EditsAppendAndPoint) {
    ArscTable t = readTable(sample());
    std::string error;
    // Id 2 shares its entry with id 0, so the edit must give id 2 an entry of its own and leave id
    // 0 on "hello".
    ASSERT_TRUE(t.setString("string", 2, "changed", error)) << error;
    std::uint32_t id = 0;
    ASSERT_TRUE(t.ensureEntry("bool", "b_new", id, error)) << error;
    // The bool type has three ids, so the new name gets id 3; an existing name such as "d1" keeps
    // its id.
    EXPECT_EQ(id, 3u);
    ASSERT_TRUE(t.setValue("bool", id, {8, kTypeBoolean, 0xffffffff}, error)) << error;
    ASSERT_TRUE(t.ensureEntry("drawable", "d1", id, error));
    EXPECT_EQ(id, 1u) << "a name the table has keeps its id";
    ASSERT_TRUE(t.ensureEntry("array", "a_new", id, error));
    ASSERT_TRUE(t.setArray("array", id, {{8, kTypeIntDec, 7}, {8, kTypeIntDec, 8}}, error));
    t.app()->setPackageName("com.example.game");

    const ArscTable back = readTable(t.write());
    const ArscPackage &pkg = *back.app();
    EXPECT_EQ(pkg.packageName(), "com.example.game");
    const ArscType &strings = *pkg.types(1).front();
    EXPECT_EQ(back.strings().at(strings.entry(0)->value.data), "hello");
    EXPECT_EQ(back.strings().at(strings.entry(2)->value.data), "changed");
    // The edit appends "changed" to the pool; "hello" stays at index 1.
    EXPECT_EQ(back.strings().at(1), "hello") << "the old string stays where it was";
    // The spec and the 16-bit index both grow to four ids and the type keeps its 16-bit flag.
    EXPECT_EQ(pkg.spec(2)->flags.size(), 4u);
    const ArscType &bools = *pkg.types(2).front();
    EXPECT_EQ(bools.flags, ArscType::kOffset16);
    EXPECT_EQ(bools.slots.size(), 4u);
    EXPECT_EQ(pkg.entryName(2, 3), "b_new");
    EXPECT_EQ(bools.entry(3)->value.data, 0xffffffffu);
    EXPECT_EQ(pkg.types(3).front()->entry(1)->map.size(), 2u);
    // An appended string can break the pool's order, so the written pool no longer claims to be
    // sorted.
    EXPECT_FALSE(back.strings().sorted());
    Bytes again = back.write();
    // The edited table must itself round-trip to identical bytes.
    EXPECT_EQ(readTable(again).write(), again);
}

// A type chunk may index more ids than its spec counts: a new name gets an
// id past all of them, and the values those ids hold stay theirs.
TEST(ApkweldArsc, ANewNameFollowsEveryIdATypeIndexes) {
    using namespace synth;
    Bytes entries = entry(0, kTypeString, 0);
    Bytes second = entry(1, kTypeString, 0);
    entries.insert(entries.end(), second.begin(), second.end());
    Bytes index;
    put32(index, 0);
    put32(index, static_cast<std::uint32_t>(second.size()));
    put32(index, 0xffffffff);
    // The spec counts one id while the type chunk indexes three, two with entries and one empty.
    ArscTable t = readTable(table({"hello"}, {package(0x7f, "com.nuv.basic", {"string"},
                                                      {"s0", "s1"},
                                                      {spec(1, {0}),
                                                       type(1, 0, config(), 3, index, entries)})}));
    std::string error;
    std::uint32_t id = 0;
    ASSERT_TRUE(t.ensureEntry("string", "fuzz", id, error)) << error;
    // The new name takes id 3, past every id the type chunk indexes, not id 1 after the spec's
    // count.
    EXPECT_EQ(id, 3u);
    ASSERT_TRUE(t.setString("string", id, "x", error)) << error;
    const ArscTable back = readTable(t.write());
    ASSERT_NE(back.app(), nullptr);
    const ArscPackage &pkg = *back.app();
    // The spec grows to cover ids 0 through 3, and s1 keeps its name and value.
    EXPECT_EQ(pkg.spec(1)->flags.size(), 4u);
    EXPECT_EQ(pkg.entryName(1, 1), "s1");
    EXPECT_EQ(pkg.entryName(1, 3), "fuzz");
    EXPECT_EQ(back.strings().at(pkg.types(1).front()->entry(3)->value.data), "x");
}

TEST(ApkweldArsc, RefusesDamagedTables) {
    const Bytes good = sample();
    // Chunk offsets in the sample: the package, the first and second type chunks and the first
    // spec chunk.
    const std::size_t pkg = synth::chunk(good, kPackageChunk);
    const std::size_t strings = synth::chunk(good, kTypeChunk, 0);
    const std::size_t bools = synth::chunk(good, kTypeChunk, 1);
    const std::size_t spec = synth::chunk(good, kTypeSpecChunk, 0);
    // The first type chunk's entries start is read from its header at offset 16.
    const std::size_t entries = strings + get32(good.data() + strings + 16);
    // Each case damages one field of a copy and expects the message and the offset reported;
    // faults found only while resolving strings or types are reported at the package chunk.
    expectRefused<ArscTable>(good, {
        {"type", [](Bytes &b) { b[0] = 3; }, "not a resource table", 0},
        {"size", [](Bytes &b) { set32(b, 4, static_cast<std::uint32_t>(b.size() + 4)); },
         "a chunk runs past its container", 4},
        {"short", [](Bytes &b) { set32(b, 4, static_cast<std::uint32_t>(b.size() - 4)); },
         "the table chunk does not fill the file", 4},
        {"packages", [](Bytes &b) { set32(b, 8, 2); },
         "the table counts another number of packages", 8},
        {"package header", [=](Bytes &b) { set16(b, pkg + 2, 286); },
         "a package header has an unknown size", pkg + 2},
        {"type names", [=](Bytes &b) { set32(b, pkg + 268, 300); },
         "the type names do not follow the package header", pkg + 268},
        {"flags", [=](Bytes &b) { b[strings + 9] = 0x04; }, "a type chunk has unknown flags",
         strings + 9},
        {"entries start",
         [=](Bytes &b) { set32(b, strings + 16, get32(b.data() + strings + 16) + 4); },
         "a type chunk's entries start at an unusual place", strings + 16},
        {"entry size", [=](Bytes &b) { b[entries] = 12; }, "an entry has an unknown size", entries},
        {"offset", [=](Bytes &b) { set32(b, strings + 84, 8); },
         "a type chunk's entries are not contiguous", strings + 84},
        {"count", [=](Bytes &b) { set32(b, bools + 12, 0x10000000); },
         "a type chunk counts more entries than it holds", bools + 12},
        {"spec", [=](Bytes &b) { set32(b, spec + 12, 4); },
         "a type spec chunk's size does not match its entries", spec + 12},
        {"key", [=](Bytes &b) { set32(b, entries + 4, 99); },
         "an entry names a key outside the key strings", pkg},
        {"string", [=](Bytes &b) { set32(b, entries + 12, 99); },
         "a value names a string outside the pool", pkg},
        {"type id", [=](Bytes &b) { b[strings + 8] = 9; },
         "a type chunk names a type the package lacks", pkg},
    });
}

// Sparse indices must rise: a binary search runs over them.
TEST(ApkweldArsc, RefusesSparseIndicesOutOfOrder) {
    using namespace synth;
    Bytes index;
    // The pairs are id 2 then id 1, so the ids fall instead of rising.
    for (std::uint16_t id : {2, 1}) {
        put16(index, id);
        put16(index, id == 2 ? 0 : 4);
    }
    Bytes entries = entry(0, kTypeString, 0);
    const Bytes t = table(
        {"res/drawable/a.png"},
        {package(0x7f, "p", {"drawable"}, {"d"},
                 {spec(1, {0, 0, 0}), type(1, ArscType::kSparse, config(), 2, index, entries)})});
    ArscTable out;
    const ResResult r = ArscTable::read(t, out);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "a sparse type chunk is out of order");
    // The index starts 84 bytes into the type chunk, and the fault is reported at the second pair,
    // 4 bytes further on.
    EXPECT_EQ(r.offset, synth::chunk(t, kTypeChunk) + 84 + 4);
}

} // namespace
