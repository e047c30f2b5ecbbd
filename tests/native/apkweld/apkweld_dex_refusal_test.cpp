// What the DEX reader and the package rename refuse: damaged files with what
// failed and where, and what the renamer does not handle, each reported as
// unsupported and never written.
#include "apkweld_dex_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace apkweld;
using namespace apkweld_dex;
using dex::Section;

namespace {

// Each test gets its own scratch folder under the system temp directory, named by process id and
// test name, so tests that run at the same time never share files.
class ApkweldDexRefusal : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("apkweld_dex_refusal_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run with the same pid and test name, so each
        // test starts from an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A failed test keeps its folder, so the extracted classes.dex and any written files can
        // still be inspected.
        if (!HasFailure()) fs::remove_all(dir);
    }
    fs::path dir;
};

// The first code item: its instructions start 16 bytes in.
std::size_t firstInsns(const Bytes &b) { return sectionOffset(b, Section::Codes) + 16; }

// Stores v in little-endian order, low byte first, as DEX stores 16-bit values; for example,
// 0xF000 is stored as bytes 00 F0. Both b[at] and b[at+1] must already exist.
void put16(Bytes &b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Every case damages a copy of the base classes.dex in one place and returns the byte offset the
// reader must report. Both rewriteDex and renamePackage must then refuse it with that offset, that
// message text and that unsupported flag.
TEST_F(ApkweldDexRefusal, DamagedAndUnsupportedFiles) {
    const Bytes base = baseDex(dir);
    // 0x70 is the size of a DEX header, and most cases patch fields inside it.
    ASSERT_GT(base.size(), 0x70u);
    struct Case {
        const char *name;
        // The offset must match DexResult::offset exactly.
        std::function<std::size_t(Bytes &)> patch; // returns the offset expected
        // Only needs to be found somewhere within DexResult::message.
        const char *message;
        // True for a valid file that the code does not handle; false for a damaged file.
        bool unsupported;
    } cases[] = {
        {"too short", [](Bytes &b) { b.resize(0x40); return 0; }, "too short for a DEX header",
         false},
        {"not DEX", [](Bytes &b) { b[0] = 'x'; return 0; }, "not a DEX file", false},
        {"version 040",
         [](Bytes &b) {
             // The three version digits follow "dex\n". Rewriting them to "040" leaves the magic
             // intact, so the version check fails, and it reports offset 4.
             b[5] = '4';
             b[6] = '0';
             return 4;
         },
         "DEX version 040 is not supported", true},
        {"checksum", [](Bytes &b) { b[b.size() - 1] ^= 1; return 8; }, "checksum does not match",
         false},
        {"file size",
         [](Bytes &b) {
             // Four extra bytes leave the header's file_size field (offset 32) stale. Because the
             // checksum is recomputed, the size check is the first to fail.
             b.resize(b.size() + 4);
             fixChecksum(b);
             return 32;
         },
         "file size", false},
        {"big-endian",
         [](Bytes &b) {
             // Writes the endian tag at offset 40 byte-swapped, as a big-endian file would carry
             // it.
             put32(b, 40, 0x78563412);
             fixChecksum(b);
             return 40;
         },
         "big-endian", true},
        {"link section",
         [](Bytes &b) {
             // Sets a nonzero link_size (offset 44), so the file claims to have a link section.
             put32(b, 44, 8);
             fixChecksum(b);
             return 44;
         },
         "link section", true},
        {"unknown section",
         [](Bytes &b) {
             // Changes the type code of the type-list map entry. The map then names a section type
             // the reader does not know, and the reported offset is that map entry itself.
             const std::size_t e = mapEntry(b, Section::TypeLists);
             put16(b, e, 0x2007);
             fixChecksum(b);
             return e;
         },
         "section of unknown type 0x2007", true},
        {"hidden API data",
         [](Bytes &b) {
             const std::size_t e = mapEntry(b, Section::TypeLists);
             // 0xF000 is the map item type for hidden API class data in the DEX format.
             put16(b, e, 0xF000);
             fixChecksum(b);
             return e;
         },
         "hidden API data", true},
        {"unknown opcode",
         [](Bytes &b) {
             // Points at the first opcode of the first code item and replaces it with 0x3e.
             const std::size_t at = firstInsns(b);
             b[at] = 0x3e;
             fixChecksum(b);
             return at;
         },
         "unknown instruction 0x3e", true},
        {"string index out of range",
         [](Bytes &b) {
             const std::size_t at = firstInsns(b);
             // const-string takes two units: the opcode unit 0x001a (register v0 in its high
             // byte), then a 16-bit string index. The index 0xffff, which is 65535, is outside
             // this file's string table.
             put16(b, at, 0x001a); // const-string v0, string@ffff
             put16(b, at + 2, 0xffff);
             fixChecksum(b);
             return at;
         },
         "string index 65535 is out of range", false},
        {"instruction past the end",
         [](Bytes &b) {
             // Six bytes is three units past the start. Writing a three-unit opcode there makes
             // the instruction need two units beyond the end of the code.
             const std::size_t at = firstInsns(b) + 6; // the last unit of <init>
             put16(b, at, 0x0014);                     // const, three units long
             fixChecksum(b);
             return at;
         },
         "runs past the end of its code", false},
        {"type's string out of range",
         [](Bytes &b) {
             // Points the first type_id at string 65535. This gives the same message as the
             // const-string case, but the offset is the type_id entry.
             const std::size_t at = sectionOffset(b, Section::TypeIds);
             put32(b, at, 0xffff);
             fixChecksum(b);
             return at;
         },
         "string index 65535 is out of range", false},
        {"offset inside an item",
         [](Bytes &b) {
             // Offset 24 in a class_def_item is class_data_off. Adding one makes it point just
             // inside a class_data item instead of at its start.
             const std::size_t at = sectionOffset(b, Section::ClassDefs) + 24;
             put32(b, at, get32(b, at) + 1);
             fixChecksum(b);
             return at;
         },
         "is not the start of a class_data item", false},
        {"bad modified UTF-8",
         [](Bytes &b) {
             // Skips one byte, assuming the first string's ULEB128 length fits in one byte. 0xf0
             // begins a four-byte UTF-8 sequence, which modified UTF-8 never uses.
             const std::size_t at = sectionOffset(b, Section::StringData) + 1;
             b[at] = 0xf0;
             fixChecksum(b);
             return at;
         },
         "not valid modified UTF-8", false},
        {"map outside the file",
         [](Bytes &b) {
             // map_off (offset 52) set equal to the file size places the map list entirely outside
             // the file.
             put32(b, 52, static_cast<std::uint32_t>(b.size()));
             fixChecksum(b);
             return 52;
         },
         "map list offset is not valid", false},
        {"map entry count too large",
         [](Bytes &b) {
             // The first word of the map list is its entry count. With 12 bytes per entry,
             // 0x10000000 entries cannot fit, and the error is reported at the first entry, 4
             // bytes in.
             const std::size_t at = get32(b, 52);
             put32(b, at, 0x10000000);
             fixChecksum(b);
             return at + 4;
         },
         "runs past the end of the file", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in = base;
        // The patch is applied once per case, and the same damaged bytes go to both entry points.
        const std::size_t offset = c.patch(in);
        for (int renaming = 0; renaming < 2; ++renaming) {
            // out starts non-empty, so the check below proves a refusal leaves it untouched rather
            // than clearing it or writing part of a result.
            Bytes out = {1, 2, 3};
            DexResult r = renaming ? renamePackage(in, "com.nuv.basic", "org.example.game", out)
                                   : rewriteDex(in, out);
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
            EXPECT_EQ(r.offset, offset) << r.message;
            EXPECT_EQ(r.unsupported, c.unsupported) << r.message;
            EXPECT_EQ(out, Bytes({1, 2, 3}));
        }
    }
}

//--- refusals of the rename itself, on files built in memory ------------------------------

using dex::DexFile;

// One class LMain; with a static method run()V whose code is given, and
// `strings` beside the few it needs.
DexFile oneMethod(const std::vector<std::string> &extra, std::vector<std::uint16_t> insns,
                  std::vector<dex::Operand> operands) {
    // Strings 0 to 3 are "V", "LMain;", "Ljava/lang/Object;" and "run", so the first string in
    // extra gets index 4.
    DexFile f;
    for (const char *s : {"V", "LMain;", "Ljava/lang/Object;", "run"})
        f.strings.push_back({s, static_cast<std::uint32_t>(std::string(s).size())});
    for (const std::string &s : extra)
        f.strings.push_back({s, static_cast<std::uint32_t>(s.size())});
    // Lists every string in index order.
    for (std::uint32_t i = 0; i < f.strings.size(); ++i) f.stringDataOrder.emplace_back(i);
    f.types = {dex::StringIdx(0), dex::StringIdx(1), dex::StringIdx(2)};
    // Proto ()V, with string 0 as its shorty and type 0 as its return type.
    f.protos.push_back({dex::StringIdx(0), dex::TypeIdx(0), {}});
    f.methods.push_back({dex::TypeIdx(1), dex::ProtoIdx(0), dex::StringIdx(3)});
    dex::Code code;
    code.registers = 1;
    code.insns = std::move(insns);
    code.operands = std::move(operands);
    f.codes.push_back(code);
    dex::ClassData data;
    // 0x9 is ACC_PUBLIC | ACC_STATIC.
    data.directMethods.push_back({dex::MethodIdx(0), 0x9, dex::CodeRef(0)});
    f.classData.push_back(data);
    dex::ClassDef c;
    c.type = dex::TypeIdx(1);
    c.access = 1;
    c.super = dex::TypeIdx(2);
    c.data = dex::ClassDataRef(0);
    f.classes.push_back(c);
    return f;
}

// Sorts the model before writing it. If either step fails, the test fails, and out is returned as
// it stands.
Bytes written(DexFile f) {
    Bytes out;
    DexResult r = dex::sortDex(f);
    if (r) r = dex::writeDex(f, out);
    EXPECT_TRUE(r) << r.message;
    return out;
}

// 65536 strings after "com.nuv.basic.A" move it past index 0xFFFF once it is
// named "zz.game.A": const-string cannot reach it, const-string/jumbo can.
TEST_F(ApkweldDexRefusal, ConstStringThatWouldNeedTheJumboForm) {
    // "com.nuv.basic.A" sorts before the 65536 "s" strings, but "zz.game.A" sorts after them. In
    // the sorted table, LMain;, Ljava/lang/Object;, V and run take indices 0 to 3, s00000 to
    // s65535 take 4 to 65539, and zz.game.A takes 65540.
    std::vector<std::string> extra = {"com.nuv.basic.A"};
    for (int i = 0; i < 65536; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%05d", i);
        extra.push_back(name);
    }
    // sortDex remaps this index through the operand entry {unit 1, String, narrow}.
    const std::uint16_t target = 4; // "com.nuv.basic.A" before the sort
    const Bytes narrow = written(oneMethod(extra, {0x001a, target, 0x000e},
                                           {{1, dex::IndexKind::String, false}}));
    // const-string/jumbo (0x001b) keeps a 32-bit index in units 1 and 2, followed by return-void.
    const Bytes wide = written(oneMethod(extra, {0x001b, target, 0, 0x000e},
                                         {{1, dex::IndexKind::String, true}}));

    Bytes out;
    DexResult r = renamePackage(narrow, "com.nuv.basic", "zz.game", out);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.unsupported);
    EXPECT_NE(r.message.find("\"zz.game.A\" of a const-string in LMain;->run would need the "
                             "const-string/jumbo instruction"),
              std::string::npos)
        << r.message;
    // The index unit starts 2 bytes into the instructions, which begin 16 bytes into the code
    // item.
    EXPECT_EQ(r.offset, sectionOffset(narrow, Section::Codes) + 16 + 2);
    EXPECT_TRUE(out.empty());

    r = renamePackage(wide, "com.nuv.basic", "zz.game", out);
    ASSERT_TRUE(r) << r.message;
    dex::DexFile f;
    ASSERT_TRUE(dex::readDex(out, f));
    ASSERT_EQ(f.strings.size(), 65541u);
    EXPECT_EQ(f.strings.back().data, "zz.game.A");
    const dex::Code &c = f.codes.at(0);
    // Joins the low and high index units: 65540 is the last string, "zz.game.A".
    EXPECT_EQ(c.insns[1] | c.insns[2] << 16, 65540);
    const fs::path p = dir / "wide.dex";
    save(p, out);
    int rc = -1;
    std::string log = apkweld_e2e::tool("dexdump", {p.string()}, &rc);
    EXPECT_EQ(rc, 0) << log.substr(0, 2000);
}

// Lcom/nuv/basic/A; and Lorg/example/game/A; become one type: what used
// both is refused.
TEST_F(ApkweldDexRefusal, WhatTwoTypesBecomingOneWouldBreak) {
    struct Case {
        const char *name;
        std::function<void(DexFile &)> add;
        const char *message;
    } cases[] = {
        {"class",
         [](DexFile &f) {
             // Types 3 and 4 are Lcom/nuv/basic/A; and Lorg/example/game/A;, which the rename
             // turns into the same type.
             for (std::uint32_t t : {3u, 4u}) {
                 dex::ClassDef c;
                 c.type = dex::TypeIdx(t);
                 c.super = dex::TypeIdx(2);
                 f.classes.push_back(c);
             }
         },
         "the class Lorg/example/game/A; would be defined twice"},
        {"interface",
         [](DexFile &f) {
             f.typeLists.push_back({{dex::TypeIdx(3), dex::TypeIdx(4)}});
             f.classes[0].interfaces = dex::TypeListRef(0);
         },
         "the class LMain; would name one interface twice"},
        {"field",
         [](DexFile &f) {
             for (std::uint32_t t : {3u, 4u}) {
                 // Both fields are named "x" (string 6), so after the merge they are the same
                 // field; field indices 0 and 1 come from t - 3.
                 f.fields.push_back({dex::TypeIdx(1), dex::TypeIdx(t), dex::StringIdx(6)});
                 f.classData[0].instanceFields.push_back({dex::FieldIdx(t - 3), 1});
             }
         },
         "LMain; would have the field x twice"},
        {"annotation",
         [](DexFile &f) {
             f.annotations.push_back({1, dex::TypeIdx(3), {}});
             f.annotations.push_back({1, dex::TypeIdx(4), {}});
             f.annotationSets.push_back({{dex::AnnotationRef(0), dex::AnnotationRef(1)}});
             dex::AnnotationsDirectory d;
             d.classAnnotations = dex::AnnotationSetRef(0);
             f.directories.push_back(d);
             f.classes[0].annotations = dex::DirectoryRef(0);
         },
         "would carry the annotation Lorg/example/game/A; twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DexFile f = oneMethod({"Lcom/nuv/basic/A;", "Lorg/example/game/A;", "x"}, {0x000e}, {});
        f.types.push_back(dex::StringIdx(4));
        f.types.push_back(dex::StringIdx(5));
        c.add(f);
        const Bytes in = written(f);
        Bytes out;
        // The unrenamed file is accepted, so the refusal comes from the rename alone.
        ASSERT_TRUE(rewriteDex(in, out));
        DexResult r = renamePackage(in, "com.nuv.basic", "org.example.game", out);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.unsupported);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

TEST_F(ApkweldDexRefusal, PackageNamesOutsideAscii) {
    const Bytes in = written(oneMethod({}, {0x000e}, {}));
    // A name with non-ASCII bytes, an empty name, and a name with a space.
    for (const char *to : {"org.\xc3\xa9t\xc3\xa9", "", "a b"}) {
        Bytes out;
        DexResult r = renamePackage(in, "com.nuv.basic", to, out);
        EXPECT_FALSE(r.ok) << to;
        EXPECT_TRUE(r.unsupported) << to;
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
