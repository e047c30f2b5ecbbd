// The package rename in DEX files: what it writes must pass the runtime's
// verifier (dexdump runs it) and disassemble to the same smali as the smali
// rewrite of change_package that it replaces. The test base APK's classes.dex
// is small; tests/dex/rich.dex (tests/fixtures/dex/smali) has one of each
// kind of item the renamer meets.
#include "apkweld_dex_support.h"
#include "apktool/edits.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

using namespace apkweld;
using apkweld_e2e::tool;

namespace {

using namespace apkweld_dex;

// Every smali file under a folder, by its path there.
std::map<std::string, std::string> smaliFiles(const fs::path &root) {
    std::map<std::string, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".smali")
            files[fs::relative(e.path(), root).generic_string()] =
                apkweld_e2e::readText(e.path());
    return files;
}

class ApkweldDex : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("apkweld_dex_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    Bytes baseDex() { return apkweld_dex::baseDex(dir); }
    Bytes rich() {
        Bytes b = load(richDex());
        EXPECT_FALSE(b.empty()) << "missing " << richDex();
        return b;
    }
    // dexdump opens the file through the runtime's verifier, then
    // disassembles every method.
    void expectVerified(const Bytes &dex, const std::string &name) {
        const fs::path p = dir / name;
        save(p, dex);
        int rc = -1;
        std::string out = tool("dexdump", {"-d", p.string()}, &rc);
        EXPECT_EQ(rc, 0) << name << ":\n" << out.substr(0, 4000);
        EXPECT_EQ(out.find("Failure to verify"), std::string::npos) << out.substr(0, 4000);
    }
    // The smali rewrite of change_package on a decoded tree.
    void changePackageInSmali(const fs::path &root, const std::string &from,
                              const std::string &to) {
        ScriptElement e;
        e.name = "change_package";
        e.attributes = {{"old", from}, {"new", to}};
        std::string error;
        ASSERT_TRUE(changePackage(root, e, error)) << error;
    }

    fs::path dir;
};

//--- reading and writing without edits --------------------------------------------------

// Both fixtures are laid out canonically (smali writes them so): they come
// back byte for byte, checksum and signature included, and the verifier
// takes the result.
TEST_F(ApkweldDex, ReadThenWriteGivesTheSameBytes) {
    for (const Bytes &in : {baseDex(), rich()}) {
        ASSERT_GT(in.size(), 0x70u);
        Bytes out;
        DexResult r = rewriteDex(in, out);
        ASSERT_TRUE(r) << r.message;
        EXPECT_TRUE(out == in) << "sizes " << in.size() << " and " << out.size();
        expectVerified(out, "rewritten.dex");
    }
}

// A file in another section order keeps its order; a model without a layout
// gets the usual one, and what the writer wrote reads and writes back
// unchanged.
TEST_F(ApkweldDex, WriterOutputIsStable) {
    dex::DexFile f;
    ASSERT_TRUE(dex::readDex(rich(), f));
    f.layout.clear();
    Bytes first, second;
    ASSERT_TRUE(dex::writeDex(f, first));
    expectVerified(first, "usual-layout.dex");
    ASSERT_TRUE(rewriteDex(first, second));
    EXPECT_TRUE(first == second);
}

//--- the rename ------------------------------------------------------------------------

// Our renamed code against today's route, seen by apktool. The base APK's
// code: apktool decodes the base APK, change_package rewrites the smali,
// apktool builds it. The rich fixture (to a name inside the old package,
// which also merges a type the code already named): change_package on
// baksmali's view of it, then smali. One APK carries the four DEX files, so
// that one run of apktool shows them all.
TEST_F(ApkweldDex, RenamedCodeMatchesTheSmaliRoute) {
    const std::string from = "com.nuv.basic";
    const std::string baseTo = "org.example.game", richTo = "com.nuv.basic.snake";
    const fs::path views = dir / "views";
    fs::create_directories(views);
    Bytes renamed;
    DexResult r = renamePackage(baseDex(), from, baseTo, renamed);
    ASSERT_TRUE(r) << r.message;
    expectVerified(renamed, "views/classes.dex");
    r = renamePackage(rich(), from, richTo, renamed);
    ASSERT_TRUE(r) << r.message;
    expectVerified(renamed, "views/classes3.dex");

    int rc = -1;
    std::string out;
    apkweld_e2e::decode(apkweld_e2e::baseApk(), dir / "decoded");
    changePackageInSmali(dir / "decoded", from, baseTo);
    const fs::path routeApk = dir / "route.apk";
    out = tool("apktool", {"b", "-q", "-o", routeApk.string(), (dir / "decoded").string()}, &rc);
    ASSERT_EQ(rc, 0) << out;
    out = tool("unzip", {"-o", "-q", routeApk.string(), "classes.dex", "-d", dir.string()}, &rc);
    ASSERT_EQ(rc, 0) << out;
    fs::rename(dir / "classes.dex", views / "classes2.dex");

    const fs::path richRoute = dir / "rich";
    fs::create_directories(richRoute);
    fs::copy(fs::path(TANSY_BINARY_DIR) / "tests/dex/rich-smali", richRoute / "smali",
             fs::copy_options::recursive);
    apkweld::writeFile(richRoute / "AndroidManifest.xml", "<manifest package=\"com.nuv.basic\"/>\n");
    changePackageInSmali(richRoute, from, richTo);
    out = tool("smali", {"a", "--api", "28", "-o", (views / "classes4.dex").string(),
                         (richRoute / "smali").string()},
               &rc);
    ASSERT_EQ(rc, 0) << out;

    const fs::path apk = dir / "views.apk";
    fs::copy_file(apkweld_e2e::baseApk(), apk);
    std::vector<std::string> args = {"-j", "-q", apk.string()};
    for (const char *name : {"classes.dex", "classes2.dex", "classes3.dex", "classes4.dex"})
        args.push_back((views / name).string());
    out = tool("zip", args, &rc);
    ASSERT_EQ(rc, 0) << out;
    out = tool("apktool", {"d", "-r", "-f", "-o", (dir / "seen").string(), apk.string()}, &rc);
    ASSERT_EQ(rc, 0) << out;

    struct Pair {
        const char *ours, *route, *package;
        std::size_t classes;
    } pairs[] = {{"smali", "smali_classes2", "org/example/game/", 3},
                 {"smali_classes3", "smali_classes4", "com/nuv/basic/snake/", 9}};
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.ours);
        const auto expected = smaliFiles(dir / "seen" / p.route);
        const auto actual = smaliFiles(dir / "seen" / p.ours);
        std::size_t renamedClasses = 0;
        for (const auto &[path, text] : expected) {
            if (path.rfind(p.package, 0) == 0) ++renamedClasses;
            ASSERT_EQ(actual.count(path), 1u) << path;
            EXPECT_EQ(actual.at(path), text) << path;
        }
        EXPECT_EQ(actual.size(), expected.size());
        EXPECT_EQ(renamedClasses, p.classes);
    }
}

// The rich fixture renamed out of its package: the verifier takes it, and
// the types of the old package are gone.
TEST_F(ApkweldDex, RichDexRenamedOutOfItsPackage) {
    Bytes renamed;
    DexResult r = renamePackage(rich(), "com.nuv.basic", "org.example.game", renamed);
    ASSERT_TRUE(r) << r.message;
    expectVerified(renamed, "renamed.dex");
    dex::DexFile f;
    ASSERT_TRUE(dex::readDex(renamed, f));
    std::size_t moved = 0;
    for (const dex::StringIdx t : f.types) {
        const std::string &name = f.strings[t.value].data;
        EXPECT_EQ(name.find("Lcom/nuv/basic/"), std::string::npos) << name;
        if (name.rfind("Lorg/example/game/", 0) == 0) ++moved;
    }
    EXPECT_EQ(moved, 10u); // the nine classes and Lorg/example/game/snake/Helper;
}

TEST_F(ApkweldDex, NothingToRenameGivesTheInputBack) {
    const Bytes in = baseDex();
    for (const char *to : {"com.nuv.basic", "org.example.game"}) {
        Bytes out;
        const char *from = std::string(to) == "com.nuv.basic" ? "com.nuv.basic" : "com.absent";
        ASSERT_TRUE(renamePackage(in, from, to, out));
        EXPECT_TRUE(out == in) << from << " -> " << to;
    }
}

// The rename of one string, as the smali rewrite does it on baksmali's text.
TEST(ApkweldDexStrings, RenameFollowsTheSmaliRewrite) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"com.nuv.basic", "org.ex.game"},
        {"com.nuv.basic.KEY", "org.ex.game.KEY"},
        {"a com.nuv.basic b", "a org.ex.game b"},
        {"com.nuv.basicx", "com.nuv.basicx"},
        {"xcom.nuv.basic", "xcom.nuv.basic"},
        {"com.nuv.basic_", "com.nuv.basic_"},
        {".com.nuv.basic", ".com.nuv.basic"},
        {"/com.nuv.basic", "/com.nuv.basic"},
        {"com.nuv.basic.com.nuv.basic", "org.ex.game.com.nuv.basic"},
        {"com.nuv.basic/x", "org.ex.game/x"},
        {"\ncom.nuv.basic", "\ncom.nuv.basic"},         // baksmali writes \n before it
        {"\xc3\xa9" "com.nuv.basic", "\xc3\xa9" "com.nuv.basic"}, // ... and \u00e9
        {"com.nuv.basic\xc3\xa9", "org.ex.game\xc3\xa9"},
        {"com.nuv.basic\n", "org.ex.game\n"},
        {"\"com.nuv.basic\"", "\"org.ex.game\""},
        {"Lcom/nuv/basic/Main;", "Lorg/ex/game/Main;"},
        {"[Lcom/nuv/basic/a/B;", "[Lorg/ex/game/a/B;"},
        {"XLcom/nuv/basic/", "XLorg/ex/game/"},
        {"Lcom/nuv/basic;", "Lcom/nuv/basic;"},
        {"com/nuv/basic/Main", "com/nuv/basic/Main"},
        {"Lcom/nuv/basicx/Y;", "Lcom/nuv/basicx/Y;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dex::renameInString(c.in, "com.nuv.basic", "org.ex.game"), c.out) << c.in;
    EXPECT_EQ(dex::renameInString("Lcom/nuv/basic/A; com.nuv.basic", "com.nuv.basic",
                                  "com.nuv.basic.snake"),
              "Lcom/nuv/basic/snake/A; com.nuv.basic.snake");
}

// string_ids are ordered by UTF-16 code units, which is not the byte order
// of modified UTF-8 for U+0000 (written C0 80).
TEST(ApkweldDexStrings, OrderIsByUtf16CodeUnits) {
    struct Case {
        const char *a, *b;
    } less[] = {
        {"", "a"},
        {"\xc0\x80", "\x01"},
        {"a\xc0\x80", "a\x7f"},
        {"\x7f", "\xc2\x80"},
        {"\xed\xa0\xbd\xed\xb8\x80", "\xee\x80\x80"}, // a surrogate pair before U+E000
        {"\xee\x80\x80", "\xef\xbf\xbf"},
        {"Lcom/nuv/Other;", "Lcom/nuv/basic/Api;"},
        {"abc", "abcd"},
    };
    for (const Case &c : less) {
        EXPECT_LT(dex::compareMutf8(c.a, c.b), 0) << c.a << " < " << c.b;
        EXPECT_GT(dex::compareMutf8(c.b, c.a), 0) << c.b << " > " << c.a;
        EXPECT_EQ(dex::compareMutf8(c.a, c.a), 0);
    }
}

TEST(ApkweldDexDigests, KnownValues) {
    const std::string abc = "abc";
    std::uint8_t d[20];
    dex::sha1(reinterpret_cast<const std::uint8_t *>(abc.data()), abc.size(), d);
    EXPECT_EQ(d[0], 0xa9);
    EXPECT_EQ(d[19], 0x9d);
    const std::string million(1000000, 'a');
    dex::sha1(reinterpret_cast<const std::uint8_t *>(million.data()), million.size(), d);
    EXPECT_EQ(d[0], 0x34); // 34aa973c...6f
    EXPECT_EQ(d[19], 0x6f);
    EXPECT_EQ(dex::adler32(reinterpret_cast<const std::uint8_t *>("Wikipedia"), 9), 0x11E60398u);
    EXPECT_EQ(dex::adler32(reinterpret_cast<const std::uint8_t *>(million.data()), million.size()),
              0x15D870F9u);
}

} // namespace
