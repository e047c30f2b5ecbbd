/*
 * Supplies the fixtures of the compiled-resource tests: entries of the base APK read once and
 * cached, the base decoded by apktool once per run, the two ways of carrying out a script, aapt
 * dumps made comparable, and byte builders for small tables. NativeResources reads its three
 * documents when constructed, apply edits them in place, and entries writes them back; withEntries
 * then zips those bytes into a copy of the base APK. bothRoutes builds the native APK and the
 * apktool APK side by side in one work folder, so their aapt dumps can be compared with lineDiff.
 */
#include "apkweld_res_support.h"

#include "native/axml_edits.h"
#include "apktool/steps.h"

#include <mutex>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace apkweld_res {

using apkweld_e2e::tool;

TempFolder::TempFolder() {
    // The process id and the test's name keep parallel runs and separate tests apart; the folder
    // is emptied first because a failed earlier run leaves its folder behind.
    path = fs::temp_directory_path() /
           ("apkweld_res_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
}

TempFolder::~TempFolder() {
    // On failure the folder stays, so its files can be looked at.
    if (!::testing::Test::HasFailure()) fs::remove_all(path);
}

const apkweld::Bytes &baseEntry(const std::string &name) {
    // Entries in a std::map do not move when others are added, so a returned reference stays valid
    // for the whole run; the mutex guards lookups and inserts.
    static std::map<std::string, apkweld::Bytes> cache;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    int rc = -1;
    // unzip -p writes the entry's bytes to standard output, which tool returns as a string.
    const std::string out = tool("unzip", {"-p", apkweld_e2e::baseApk().string(), name}, &rc);
    EXPECT_EQ(rc, 0) << "unzip " << name;
    return cache[name] = apkweld::Bytes(out.begin(), out.end());
}

apkweld::Script script(const std::string &elements) {
    // The elements are wrapped in a use_base_apk root with a fixed source and target; a parse
    // error is recorded as a failure, and r.script is still returned.
    apkweld::ScriptResult r = apkweld::parseScript(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<use_base_apk source=\"Basic.apk\" "
        "target=\"out.apk\">\n" +
        elements + "\n</use_base_apk>\n");
    EXPECT_TRUE(r.ok) << r.error;
    return r.script;
}

namespace {

// Removes the decoded base when the test program ends.
struct DecodedBase {
    fs::path folder;
    // The error_code overload keeps this destructor, which runs at program exit, from throwing.
    ~DecodedBase() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

} // namespace

fs::path decodedBase() {
    static DecodedBase base;
    // Only the first call decodes; later calls return the same folder.
    if (base.folder.empty()) {
        base.folder =
            fs::temp_directory_path() / ("apkweld_res_decoded_" + std::to_string(::getpid()));
        fs::remove_all(base.folder);
        apkweld_e2e::decode(apkweld_e2e::baseApk(), base.folder);
    }
    return base.folder;
}

fs::path apktoolRoute(const apkweld::Script &s, const fs::path &work) {
    const fs::path tree = work / "decoded", apk = work / "apktool.apk";
    // Each test gets its own copy, so its edits never reach the shared decoded tree.
    fs::copy(decodedBase(), tree, fs::copy_options::recursive);
    apkweld::Signing signing;
    for (const auto &e : s.edits) {
        std::string error;
        // Edits run in script order; a failing edit is recorded and the rest still run.
        EXPECT_TRUE(apkweld::applyEdit(s, tree, e, signing, error)) << e.name << ": " << error;
    }
    int rc = -1;
    const std::string out = tool("apktool", {"b", "-q", "-o", apk.string(), tree.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    return apk;
}

NativeResources::NativeResources() {
    EXPECT_TRUE(apkweld::AxmlDocument::read(baseEntry("AndroidManifest.xml"), manifest));
    EXPECT_TRUE(apkweld::AxmlDocument::read(baseEntry("res/xml/settings.xml"), settings));
    EXPECT_TRUE(apkweld::ArscTable::read(baseEntry("resources.arsc"), table));
}

apkweld::EditResult NativeResources::apply(const apkweld::Script &s) {
    using apkweld::EditResult;
    for (const auto &e : s.edits) {
        EditResult r;
        if (e.name == "modify_manifest") {
            r = apkweld::modifyManifest(manifest, &table, e);
        } else if (e.name == "modify_xml") {
            // Only settings.xml is loaded, so every modify_xml in these tests must name that file.
            EXPECT_EQ(e.attr("source"), "res/xml/settings.xml");
            for (const auto &c : e.children) {
                // Each child is one attribute change; the loop stops at the first that is not
                // done.
                r = apkweld::setAttributeValue(settings, &table, e.attr("source"), c);
                if (!r) break;
            }
        } else if (e.name == "modify_xml_values") {
            r = apkweld::modifyXmlValues(table, e, arrays);
        } else if (e.name == "change_package") {
            r = apkweld::changeManifestPackage(manifest, e);
            // The table's package name is changed only after the manifest change succeeds, so the
            // two stay in step.
            if (r) table.app()->setPackageName(e.attr("new"));
        } else {
            ADD_FAILURE() << "no native edit for " << e.name;
        }
        // The first result that is not done ends the run, and the later edits are not applied.
        if (!r) return r;
    }
    return EditResult::done();
}

BothRoutes bothRoutes(const apkweld::Script &s, const fs::path &work) {
    NativeResources native;
    const apkweld::EditResult r = native.apply(s);
    EXPECT_TRUE(r) << r.message;
    // When the native edits fail, the apktool route is not built at all.
    if (!r) return {};
    // Both APKs land in one work folder under different names (native/ and native.apk, decoded/
    // and apktool.apk); a braced list evaluates left to right, so the native APK is built first.
    return {withEntries(native.entries(), work), apktoolRoute(s, work)};
}

void expectOutcomes(const std::vector<EditOutcome> &cases) {
    for (const EditOutcome &c : cases) {
        NativeResources native;
        // A fresh NativeResources per case keeps one case's edits out of the next.
        const apkweld::EditResult r = native.apply(script(c.edits));
        EXPECT_EQ(r.status, c.status) << c.edits;
        // The message need only contain c.message; an empty expected message matches anything.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

std::map<std::string, apkweld::Bytes> NativeResources::entries() const {
    return {{"AndroidManifest.xml", manifest.write()},
            {"res/xml/settings.xml", settings.write()},
            {"resources.arsc", table.write()}};
}

fs::path withEntries(const std::map<std::string, apkweld::Bytes> &entries, const fs::path &work) {
    const fs::path files = work / "native", apk = work / "native.apk";
    // Each call starts again from a fresh copy of the base APK.
    fs::copy_file(apkweld_e2e::baseApk(), apk, fs::copy_options::overwrite_existing);
    // zip updates the named entries in the copy, and every entry not named stays as the base has
    // it.
    std::vector<std::string> args{"-q", "-X", apk.string()};
    for (const auto &[name, bytes] : entries) {
        fs::create_directories((files / name).parent_path());
        EXPECT_TRUE(apkweld::writeFile(files / name, std::string(bytes.begin(), bytes.end())));
        args.push_back(name);
    }
    // zip takes the names relative to its working folder.
    std::string command = "cd '" + files.string() + "' && zip";
    for (const auto &a : args)
        command += " '" + a + "'";
    int rc = -1;
    const std::string out = tool("sh", {"-c", command}, &rc);
    EXPECT_EQ(rc, 0) << out;
    return apk;
}

std::string xmltree(const fs::path &apk, const std::string &file) {
    int rc = -1;
    std::string out = tool("aapt", {"dump", "xmltree", apk.string(), file}, &rc);
    EXPECT_EQ(rc, 0) << out;
    // Dropping " (line=N)" lets two builds that place elements on different lines compare equal,
    // e.g. "E: manifest (line=2)" becomes "E: manifest".
    return std::regex_replace(out, std::regex(" \\(line=[0-9]+\\)"), "");
}

std::string resourceValues(const fs::path &apk) {
    int rc = -1;
    std::string out = tool("aapt", {"dump", "--values", "resources", apk.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    // For string values (t=0x03) d is an index into the string pool, which the two builds order
    // differently, so the index is replaced by a fixed word.
    return std::regex_replace(out, std::regex("t=0x03 d=0x[0-9a-f]{8}"), "t=0x03 d=(string)");
}

std::string lineDiff(const std::string &a, const std::string &b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb, out;
    int n = 0;
    while (true) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb) break;
        ++n;
        if (!ga) la = "(none)";
        if (!gb) lb = "(none)";
        if (la != lb) out += "line " + std::to_string(n) + ":\n  < " + la + "\n  > " + lb + "\n";
    }
    return out;
}

namespace synth {

using namespace apkweld::res;
using apkweld::Bytes;
using apkweld::get16;
using apkweld::get32;
using apkweld::put16;
using apkweld::put32;
using apkweld::set32;

// Builds the header of an empty pool: header and chunk size 28, no strings or styles, and 0x100 in
// the flags for UTF-8; the strings are then appended and the pool written, so the bytes come from
// StringPool::write.
Bytes pool(const std::vector<std::string> &strings, bool utf8) {
    apkweld::StringPool p;
    Bytes empty;
    put16(empty, kStringPoolChunk);
    put16(empty, 28);
    put32(empty, 28);
    put32(empty, 0);
    put32(empty, 0);
    put32(empty, utf8 ? 0x100 : 0);
    put32(empty, 0);
    put32(empty, 0);
    EXPECT_TRUE(apkweld::StringPool::read(empty.data(), empty.size(), 0, p));
    for (const auto &s : strings) {
        std::uint32_t i = 0;
        EXPECT_TRUE(p.append(s, i));
    }
    Bytes out;
    p.write(out);
    return out;
}

Bytes config(const std::vector<std::pair<std::size_t, std::uint8_t>> &fields) {
    Bytes c(64, 0);
    // The size word is set before the fields, so a field at offsets 0 to 3 replaces part of it.
    set32(c, 0, 64);
    for (const auto &[at, v] : fields)
        c[at] = v;
    return c;
}

Bytes entry(std::uint32_t key, std::uint8_t type, std::uint32_t data, std::uint16_t flags) {
    Bytes b;
    // Header size 8, the flags and the key index, then an 8-byte value.
    put16(b, 8);
    put16(b, flags);
    put32(b, key);
    writeValue(b, {8, type, data});
    return b;
}

Bytes compactEntry(std::uint16_t key, std::uint8_t type, std::uint32_t data) {
    Bytes b;
    put16(b, key);
    // A compact entry packs the value's type into the high byte of the second word; the data
    // stands where a full entry would put its key.
    put16(b, static_cast<std::uint16_t>((type << 8) | 0x08));
    put32(b, data);
    return b;
}

Bytes mapEntry(std::uint32_t key,
               const std::vector<std::pair<std::uint32_t, apkweld::ResValue>> &items) {
    Bytes b;
    // A map entry has a 16-byte header: flags 1, parent 0, then the count of items.
    put16(b, 16);
    put16(b, 1);
    put32(b, key);
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(items.size()));
    for (const auto &[name, v] : items) {
        put32(b, name);
        writeValue(b, v);
    }
    return b;
}

Bytes type(std::uint8_t id, std::uint8_t flags, const Bytes &config, std::uint32_t count,
           const Bytes &index, const Bytes &entries) {
    Bytes b;
    const std::size_t headerSize = 20 + config.size();
    // The entries start after the header and index, rounded up to 4: a 64-byte config gives a
    // header of 84, and with a 2-byte index the entries start at 88, not 86.
    const std::size_t entriesStart = (headerSize + index.size() + 3) & ~std::size_t(3);
    put16(b, kTypeChunk);
    put16(b, static_cast<std::uint16_t>(headerSize));
    put32(b, static_cast<std::uint32_t>(entriesStart + entries.size()));
    put8(b, id);
    put8(b, flags);
    put16(b, 0);
    put32(b, count);
    put32(b, static_cast<std::uint32_t>(entriesStart));
    b.insert(b.end(), config.begin(), config.end());
    b.insert(b.end(), index.begin(), index.end());
    // The padding makes the bytes match the rounded entriesStart.
    padTo4(b);
    b.insert(b.end(), entries.begin(), entries.end());
    return b;
}

Bytes spec(std::uint8_t id, const std::vector<std::uint32_t> &flags) {
    Bytes b;
    put16(b, kTypeSpecChunk);
    put16(b, 16);
    put32(b, static_cast<std::uint32_t>(16 + 4 * flags.size()));
    put8(b, id);
    put8(b, 0);
    put16(b, 0);
    put32(b, static_cast<std::uint32_t>(flags.size()));
    for (auto f : flags)
        put32(b, f);
    return b;
}

Bytes package(std::uint32_t id, const std::string &name, const std::vector<std::string> &types,
              const std::vector<std::string> &keys, const std::vector<Bytes> &chunks) {
    const Bytes typePool = pool(types, false), keyPool = pool(keys);
    Bytes b;
    put16(b, kPackageChunk);
    put16(b, 288);
    // Size 0 is a placeholder, set to the finished length at the end.
    put32(b, 0);
    put32(b, id);
    Bytes n(256, 0);
    for (std::size_t i = 0; i < name.size(); ++i)
        n[2 * i] = static_cast<std::uint8_t>(name[i]);
    b.insert(b.end(), n.begin(), n.end());
    put32(b, 288);
    // The type pool sits right after the 288-byte header, and the key pool right after it.
    put32(b, static_cast<std::uint32_t>(types.size()));
    put32(b, static_cast<std::uint32_t>(288 + typePool.size()));
    put32(b, static_cast<std::uint32_t>(keys.size()));
    put32(b, 0);
    b.insert(b.end(), typePool.begin(), typePool.end());
    b.insert(b.end(), keyPool.begin(), keyPool.end());
    for (const auto &c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    set32(b, 4, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes table(const std::vector<std::string> &strings, const std::vector<Bytes> &packages) {
    Bytes b;
    put16(b, kTableChunk);
    put16(b, 12);
    // The table's size is patched once all packages are appended.
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(packages.size()));
    const Bytes p = pool(strings);
    b.insert(b.end(), p.begin(), p.end());
    for (const auto &pkg : packages)
        b.insert(b.end(), pkg.begin(), pkg.end());
    set32(b, 4, static_cast<std::uint32_t>(b.size()));
    return b;
}

std::vector<std::pair<std::uint16_t, std::size_t>> chunks(const Bytes &b) {
    std::vector<std::pair<std::uint16_t, std::size_t>> out;
    // The lambda takes itself as a parameter so it can recurse into the table and package chunks,
    // from their header's end to their own end.
    auto walk = [&](auto &self, std::size_t pos, std::size_t end) -> void {
        while (pos + 8 <= end) {
            const std::uint16_t type = get16(b.data() + pos);
            const std::uint32_t size = get32(b.data() + pos + 4);
            out.emplace_back(type, pos);
            if (type == kTableChunk || type == kPackageChunk)
                self(self, pos + get16(b.data() + pos + 2), pos + size);
            // A chunk of size 0 would never advance, so the walk stops there.
            if (size == 0) break;
            pos += size;
        }
    };
    walk(walk, 0, b.size());
    return out;
}

std::size_t chunk(const Bytes &b, std::uint16_t type, int skip) {
    for (const auto &[t, at] : chunks(b))
        if (t == type && skip-- == 0) return at;
    ADD_FAILURE() << "no chunk " << type;
    return 0;
}

} // namespace synth

} // namespace apkweld_res
