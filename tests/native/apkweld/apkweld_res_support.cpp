#include "apkweld_res_support.h"

#include "axml_edits.h"
#include "steps.h"

#include <mutex>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace apkweld_res {

using apkweld_e2e::tool;

TempFolder::TempFolder() {
    path = fs::temp_directory_path() /
           ("apkweld_res_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
}

TempFolder::~TempFolder() {
    if (!::testing::Test::HasFailure()) fs::remove_all(path);
}

const apkweld::Bytes &baseEntry(const std::string &name) {
    static std::map<std::string, apkweld::Bytes> cache;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    int rc = -1;
    const std::string out = tool("unzip", {"-p", apkweld_e2e::baseApk().string(), name}, &rc);
    EXPECT_EQ(rc, 0) << "unzip " << name;
    return cache[name] = apkweld::Bytes(out.begin(), out.end());
}

apkweld::Script script(const std::string &elements) {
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
    ~DecodedBase() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

} // namespace

fs::path decodedBase() {
    static DecodedBase base;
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
    fs::copy(decodedBase(), tree, fs::copy_options::recursive);
    apkweld::Signing signing;
    for (const auto &e : s.edits) {
        std::string error;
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
            EXPECT_EQ(e.attr("source"), "res/xml/settings.xml");
            for (const auto &c : e.children) {
                r = apkweld::setAttributeValue(settings, &table, e.attr("source"), c);
                if (!r) break;
            }
        } else if (e.name == "modify_xml_values") {
            r = apkweld::modifyXmlValues(table, e, arrays);
        } else if (e.name == "change_package") {
            r = apkweld::changeManifestPackage(manifest, e);
            if (r) table.app()->setPackageName(e.attr("new"));
        } else {
            ADD_FAILURE() << "no native edit for " << e.name;
        }
        if (!r) return r;
    }
    return EditResult::done();
}

std::map<std::string, apkweld::Bytes> NativeResources::entries() const {
    return {{"AndroidManifest.xml", manifest.write()},
            {"res/xml/settings.xml", settings.write()},
            {"resources.arsc", table.write()}};
}

fs::path withEntries(const std::map<std::string, apkweld::Bytes> &entries, const fs::path &work) {
    const fs::path files = work / "native", apk = work / "native.apk";
    fs::copy_file(apkweld_e2e::baseApk(), apk, fs::copy_options::overwrite_existing);
    std::vector<std::string> args{"-q", "-X", apk.string()};
    for (const auto &[name, bytes] : entries) {
        fs::create_directories((files / name).parent_path());
        EXPECT_TRUE(apkweld::writeFile(files / name, std::string(bytes.begin(), bytes.end())));
        args.push_back(name);
    }
    // zip takes the names relative to its working folder.
    std::string command = "cd '" + files.string() + "' && zip";
    for (const auto &a : args) command += " '" + a + "'";
    int rc = -1;
    const std::string out = tool("sh", {"-c", command}, &rc);
    EXPECT_EQ(rc, 0) << out;
    return apk;
}

std::string xmltree(const fs::path &apk, const std::string &file) {
    int rc = -1;
    std::string out = tool("aapt", {"dump", "xmltree", apk.string(), file}, &rc);
    EXPECT_EQ(rc, 0) << out;
    return std::regex_replace(out, std::regex(" \\(line=[0-9]+\\)"), "");
}

std::string resourceValues(const fs::path &apk) {
    int rc = -1;
    std::string out = tool("aapt", {"dump", "--values", "resources", apk.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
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

} // namespace apkweld_res
