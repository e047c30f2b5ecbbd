// App Bundles built by apkweld (--output-format aab) from the same scripts
// as APKs. aapt2 and bundletool are not in Debian, so the bundle is read
// with protoc against the format's own schemas (tests/fixtures/aab/proto)
// and compared with what apkweld's readers see in the APK built from the
// same script; a layout check does what bundletool's validators do; the
// JAR signature is checked with openssl cms and against every digest.
#include "apkweld_bundle_support.h"
#include "apkweld_e2e_support.h"
#include "apkweld_res_support.h"

#include "bundle/bundle_sign.h"
#include "bundle/bundle_writer.h"
#include "sign/apk_signing.h"
#include "zip/zip.h"

#include <map>
#include <regex>
#include <set>

using namespace apkweld_e2e;
using apkweld_bundle::TextNode;
using apkweld_bundle::protocDecode;
using tansy::Project;
using tansy::ProjectApp;

namespace {

using Files = std::map<std::string, apkweld::Bytes>;

Files entries(const apkweld::Bytes &zip) {
    apkweld::ZipArchive a;
    EXPECT_TRUE(apkweld::ZipArchive::view(zip, a));
    Files out;
    for (const auto &e : a.entries()) {
        std::string error;
        EXPECT_TRUE(a.read(e, out[e.name], error)) << error;
    }
    return out;
}

apkweld::Bytes readBytes(const fs::path &p) {
    apkweld::Bytes b;
    EXPECT_TRUE(apkweld::readFile(p, b)) << p;
    return b;
}

bool startsWith(const std::string &s, const std::string &head) { return s.rfind(head, 0) == 0; }

// Every reference to the app's own resources (0x7f......) in protoc's text.
std::set<std::uint32_t> ownReferences(const std::string &protocText) {
    std::set<std::uint32_t> ids;
    std::regex re("ref \\{[^}]*?id: (\\d+)");
    std::string flat = protocText;
    for (char &c : flat)
        if (c == '\n') c = ' ';
    for (std::sregex_iterator it(flat.begin(), flat.end(), re), end; it != end; ++it) {
        const auto id = static_cast<std::uint32_t>(std::stoul((*it)[1]));
        if ((id >> 24) == 0x7f) ids.insert(id);
    }
    return ids;
}

// What bundletool's validators ask of a bundle's layout and content: the
// mandatory files, only the folders a module may have, no folder entries or
// duplicates, the bundletool version, every res/ file referenced by the
// table and every file reference present, XML files as protobuf XML, and
// every reference to the app's resources defined in the table.
void expectValidLayout(const Files &bundle, const fs::path &work) {
    ASSERT_TRUE(bundle.count("BundleConfig.pb"));
    ASSERT_TRUE(bundle.count("base/manifest/AndroidManifest.xml"));
    ASSERT_TRUE(bundle.count("base/resources.pb"));
    const std::regex allowed(
        "BundleConfig\\.pb|META-INF/(MANIFEST\\.MF|CERT\\.SF|CERT\\.RSA|CERT\\.EC)|"
        "base/(manifest/AndroidManifest\\.xml|resources\\.pb|dex/classes[0-9]*\\.dex|"
        "assets/.+|lib/(armeabi|armeabi-v7a|arm64-v8a|x86|x86_64|riscv64)/[^/]+|res/[^/]+/[^/]+|"
        "root/.+)");
    for (const auto &[name, content] : bundle) {
        EXPECT_TRUE(std::regex_match(name, allowed)) << "not a file a bundle may hold: " << name;
        EXPECT_NE(name.back(), '/') << "a folder entry: " << name;
    }
    const TextNode config = protocDecode(bundle.at("BundleConfig.pb"), "android.bundle.BundleConfig", work);
    const std::string version = config.child("bundletool") ? config.child("bundletool")->get("version") : "";
    std::smatch m;
    ASSERT_TRUE(std::regex_match(version, m, std::regex("(\\d+)\\.(\\d+)\\.(\\d+)"))) << version;
    EXPECT_GE(std::stoi(m[1]) * 1000 + std::stoi(m[2]), 1017) << "bundletool " << version;

    std::string tableText;
    const TextNode table = protocDecode(bundle.at("base/resources.pb"), "aapt.pb.ResourceTable", work, &tableText);
    std::set<std::uint32_t> defined;
    std::set<std::string> referencedFiles;
    for (const TextNode *p : table.all("package")) {
        const std::uint32_t pkg = static_cast<std::uint32_t>(std::stoul(p->child("package_id")->get("id", "0")));
        for (const TextNode *t : p->all("type")) {
            const std::uint32_t type = static_cast<std::uint32_t>(std::stoul(t->child("type_id")->get("id", "0")));
            for (const TextNode *e : t->all("entry")) {
                defined.insert(pkg << 24 | type << 16 |
                               static_cast<std::uint32_t>(std::stoul(e->child("entry_id")->get("id", "0"))));
                for (const TextNode *cv : e->all("config_value")) {
                    const TextNode *item = cv->child("value") ? cv->child("value")->child("item") : nullptr;
                    const TextNode *file = item ? item->child("file") : nullptr;
                    if (!file) continue;
                    const std::string path = file->get("path");
                    referencedFiles.insert(path);
                    EXPECT_TRUE(bundle.count("base/" + path)) << "the table points at a missing " << path;
                    const bool xml = path.size() > 4 && path.compare(path.size() - 4, 4, ".xml") == 0 &&
                                     !startsWith(path, "res/raw");
                    EXPECT_EQ(file->get("type") == "PROTO_XML", xml) << path;
                }
            }
        }
    }
    std::set<std::uint32_t> referenced = ownReferences(tableText);
    for (const auto &[name, content] : bundle) {
        if (startsWith(name, "base/res/")) {
            EXPECT_TRUE(referencedFiles.count(name.substr(5))) << "not a resource of the table: " << name;
        }
        const bool xml = name == "base/manifest/AndroidManifest.xml" ||
                         (startsWith(name, "base/res/") && referencedFiles.count(name.substr(5)) &&
                          name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0);
        if (xml) {
            std::string text;
            protocDecode(content, "aapt.pb.XmlNode", work, &text);
            for (std::uint32_t id : ownReferences(text)) referenced.insert(id);
        }
    }
    for (std::uint32_t id : referenced)
        EXPECT_TRUE(defined.count(id)) << "a reference to a resource the table lacks: " << std::hex << id;
}

// The bundle holds the APK's app: the manifest, every XML file of res/ and
// the table read the same through protoc as through apkweld's readers, and
// every other file byte for byte.
void expectSameApp(const Files &apk, const Files &bundle, const fs::path &work) {
    apkweld::AxmlDocument manifest;
    ASSERT_TRUE(apkweld::AxmlDocument::read(apk.at("AndroidManifest.xml"), manifest));
    EXPECT_EQ(apkweld_bundle::xmlText(protocDecode(bundle.at("base/manifest/AndroidManifest.xml"),
                                                   "aapt.pb.XmlNode", work)),
              apkweld_bundle::xmlText(manifest));
    apkweld::ArscTable table;
    ASSERT_TRUE(apkweld::ArscTable::read(apk.at("resources.arsc"), table));
    EXPECT_EQ(apkweld_bundle::tableText(protocDecode(bundle.at("base/resources.pb"),
                                                     "aapt.pb.ResourceTable", work)),
              apkweld_bundle::tableText(table));
    std::size_t xmlFiles = 0, sameFiles = 0;
    for (const auto &[name, content] : apk) {
        if (!apkweld::apksig::listedInManifest(name) || name == "AndroidManifest.xml" ||
            name == "resources.arsc")
            continue;
        const std::string to = apkweld::aab::modulePath(name);
        ASSERT_TRUE(bundle.count(to)) << name << " is missing from the bundle as " << to;
        apkweld::AxmlDocument doc;
        if (startsWith(name, "res/") && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".xml") == 0 && apkweld::AxmlDocument::read(content, doc)) {
            EXPECT_EQ(apkweld_bundle::xmlText(protocDecode(bundle.at(to), "aapt.pb.XmlNode", work)),
                      apkweld_bundle::xmlText(doc))
                << name;
            ++xmlFiles;
        } else {
            EXPECT_TRUE(bundle.at(to) == content) << name << " changed on its way into the bundle";
            ++sameFiles;
        }
    }
    EXPECT_GT(xmlFiles, 0u);
    EXPECT_GT(sameFiles, 0u);
}

// The JAR signature: openssl cms verifies CERT.RSA over CERT.SF and names
// the certificate; every entry's SHA-256 digest is in MANIFEST.MF and every
// section's in CERT.SF; nothing is SHA-1.
void expectSignedBy(const Files &bundle, const std::string &subject, const fs::path &work) {
    ASSERT_TRUE(bundle.count("META-INF/MANIFEST.MF") && bundle.count("META-INF/CERT.SF") &&
                bundle.count("META-INF/CERT.RSA"));
    apkweld::writeFile(work / "CERT.SF", bundle.at("META-INF/CERT.SF"));
    apkweld::writeFile(work / "CERT.RSA", bundle.at("META-INF/CERT.RSA"));
    int rc = -1;
    const std::string out = tool("openssl", {"cms", "-verify", "-binary", "-noverify", "-inform", "DER",
                                             "-in", (work / "CERT.RSA").string(), "-content",
                                             (work / "CERT.SF").string(), "-out", "/dev/null"},
                                 &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("Verification successful"), std::string::npos) << out;
    const std::string certs = tool("sh", {"-c", "openssl pkcs7 -inform DER -print_certs -in \"$1\" | openssl x509 -noout -subject -nameopt RFC2253", "sh", (work / "CERT.RSA").string()});
    EXPECT_NE(certs.find("subject=" + subject), std::string::npos) << certs;

    const std::string mf(bundle.at("META-INF/MANIFEST.MF").begin(), bundle.at("META-INF/MANIFEST.MF").end());
    const std::string sf(bundle.at("META-INF/CERT.SF").begin(), bundle.at("META-INF/CERT.SF").end());
    EXPECT_EQ(mf.find("SHA1"), std::string::npos);
    EXPECT_EQ(sf.find("SHA1"), std::string::npos);
    apkweld::apksig::ManifestSection mfMain, sfMain;
    std::vector<apkweld::apksig::ManifestSection> mfSections, sfSections;
    std::string error;
    ASSERT_TRUE(apkweld::apksig::parseManifest(mf, mfMain, mfSections, error)) << error;
    ASSERT_TRUE(apkweld::apksig::parseManifest(sf, sfMain, sfSections, error)) << error;
    auto digest = [](const std::string &s) {
        return apkweld::apksig::base64(apkweld::crypto::hash(apkweld::crypto::Hash::Sha256, s.data(), s.size()));
    };
    ASSERT_TRUE(sfMain.find("SHA-256-Digest-Manifest"));
    EXPECT_EQ(*sfMain.find("SHA-256-Digest-Manifest"), digest(mf));
    std::size_t listed = 0;
    for (const auto &s : mfSections) {
        const std::string name = *s.find("Name");
        ASSERT_TRUE(bundle.count(name)) << name;
        const auto &content = bundle.at(name);
        EXPECT_EQ(*s.find("SHA-256-Digest"), digest(std::string(content.begin(), content.end()))) << name;
        ++listed;
    }
    std::size_t files = 0;
    for (const auto &[name, content] : bundle) files += !startsWith(name, "META-INF/");
    EXPECT_EQ(listed, files) << "MANIFEST.MF lists every file";
    ASSERT_EQ(sfSections.size(), mfSections.size());
    for (std::size_t i = 0; i < sfSections.size(); ++i)
        EXPECT_EQ(*sfSections[i].find("SHA-256-Digest"), digest(mfSections[i].raw));
}

// Builds the script as an APK and as a bundle; both files' contents.
struct Built {
    Files apk, bundle;
    apkweld::Bytes bundleBytes;
};
Built buildBoth(const Sandbox &box, const std::string &script, const std::string &name,
                const apkweld::ExtraEnvironment &env = {}) {
    Built b;
    const ToolRun apk = runApkweldWith({script}, env);
    EXPECT_EQ(apk.exitCode, 0) << apk.output;
    const ToolRun aab = runApkweldWith({"--output-format", "aab", script}, env);
    EXPECT_EQ(aab.exitCode, 0) << aab.output;
    EXPECT_EQ(aab.lines.size(), 2u) << aab.output;
    if (aab.lines.size() == 2) {
        EXPECT_EQ(aab.lines[1], name + ".aab correctly produced");
    }
    b.apk = entries(readBytes(box.home / (name + ".apk")));
    b.bundleBytes = readBytes(box.home / (name + ".aab"));
    b.bundle = entries(b.bundleBytes);
    return b;
}

} // namespace

// The values a bundle must carry exactly: a backslash, a leading @ and ?,
// quotes and line breaks in strings and attributes, a library, assets.
TEST(ApkweldBundle, AwkwardValuesBuildTheSameAppAsTheApk) {
    Sandbox box;
    box.put("lib/libx.so", "not really ELF");
    box.put("data/a.txt", "first");
    box.put("data/song.ogg", "OggS....");
    const std::string script = (box.home / "Odd.xml").string();
    box.put("Odd.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<set_local_folder path=\"" +
                           box.home.string() + "/\" />\n<use_base_apk source=\"" +
                           baseApk().string() + R"(" target="Odd.apk">
    <copy_file source="lib/libx.so" target="lib/armeabi-v7a/libx.so" />
    <copy_file source="data/a.txt" target="assets/one/a.txt" />
    <copy_file source="data/song.ogg" target="assets/sound/song.ogg" />
    <modify_xml source="res/xml/settings.xml">
        <set_attribute_value tag='EditTextPreference android:key="font_pref"' attribute="android:summary" value="@home and more" />
    </modify_xml>
    <modify_xml_values type="string"><set_xml_value name="app_name" value="Back\slash &quot;Q&quot; it's" /></modify_xml_values>
    <modify_xml_values type="string"><set_xml_value name="fresh" value="@string/app_name" /></modify_xml_values>
    <modify_xml_values type="string"><set_xml_value name="query" value="?attr" /></modify_xml_values>
    <modify_xml_values type="array"><set_xml_value name="fresh_list"><item>.*\.bas</item><item>@x</item></set_xml_value></modify_xml_values>
    <modify_manifest>
        <add_permission name="VIBRATE" />
        <set_attribute_value tag="application" attribute="android:label" value="@odd label" />
    </modify_manifest>
</use_base_apk>
)");
    const Built b = buildBoth(box, script, "Odd");
    expectValidLayout(b.bundle, box.root);
    expectSameApp(b.apk, b.bundle, box.root);
    expectSignedBy(b.bundle, "CN=Tansy APK", box.root);
    // The awkward values are there as the app reads them, not as source text.
    std::string manifestText, settingsText, tableText;
    protocDecode(b.bundle.at("base/manifest/AndroidManifest.xml"), "aapt.pb.XmlNode", box.root, &manifestText);
    protocDecode(b.bundle.at("base/res/xml/settings.xml"), "aapt.pb.XmlNode", box.root, &settingsText);
    protocDecode(b.bundle.at("base/resources.pb"), "aapt.pb.ResourceTable", box.root, &tableText);
    // protoc's lines without their indentation, joined by "|".
    auto flat = [](const std::string &text) {
        std::string out;
        bool start = true;
        for (char c : text) {
            if (c == '\n') out += '|', start = true;
            else if (!(start && c == ' ')) out += c, start = false;
        }
        return out;
    };
    EXPECT_NE(flat(manifestText).find("value: \"@odd label\"|resource_id: 16842753|"
                                      "compiled_item {|str {|value: \"@odd label\""),
              std::string::npos)
        << manifestText;
    // The base's file filter, a backslash a bare value would lose.
    EXPECT_NE(flat(manifestText).find("value: \".*\\\\.bas\"|resource_id: 16842796|"
                                      "compiled_item {|str {|value: \".*\\\\.bas\""),
              std::string::npos);
    EXPECT_NE(settingsText.find("value: \"@home and more\""), std::string::npos);
    EXPECT_NE(tableText.find("value: \"Back\\\\slash \\\"Q\\\" it\\'s\""), std::string::npos);
    EXPECT_NE(tableText.find("value: \"@string/app_name\""), std::string::npos);
    EXPECT_NE(tableText.find("value: \"?attr\""), std::string::npos);
    // The stored files stay stored in the APKs made from the bundle.
    const TextNode config = protocDecode(b.bundle.at("BundleConfig.pb"), "android.bundle.BundleConfig", box.root);
    std::set<std::string> globs;
    for (const TextNode *g : config.child("compression")->all("uncompressed_glob")) globs.insert(g->value);
    EXPECT_TRUE(globs.count("assets/sound/song.ogg"));
    // The same script gives the same bundle bytes.
    const ToolRun again = runApkweldWith({"--output-format", "aab", script});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(readBytes(box.home / "Odd.aab") == b.bundleBytes) << "a second build differs";
}

// A project of the wizard's, signed with its own keystore: the bundle is
// signed with SHA-256 though the app runs from API 14 (its APK's v1
// signature is SHA-1 there).
TEST(ApkweldBundle, WizardProjectWithItsKeystore) {
    Sandbox box;
    box.put("nuv-basic/source/game.bas", "PRINT 1\r\n");
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    const fs::path keystore = box.home / "upload.p12";
    int rc = -1;
    const std::string made = tool("keytool", {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048", "-storetype", "PKCS12",
                                              "-keystore", keystore.string(), "-alias", "up", "-storepass", "pass1234",
                                              "-keypass", "pass1234", "-validity", "10000", "-dname", "CN=Upload Key, O=Tansy"},
                                  &rc);
    ASSERT_EQ(rc, 0) << made;
    Project p = newProject("Game", "Game", "com.nuv.game", "nuv-basic/source/game.bas");
    p.app.setText(ProjectApp::keystorePath, keystore.string());
    p.app.setText(ProjectApp::keyAlias, "up");
    p.app.setText(ProjectApp::keystorePassword, "pass1234");
    const std::string script = box.writeScript(p);
    const Built b = buildBoth(box, script, "Game", {{"APKWELD_KEYSTORE_PASSWORD", "pass1234"}});
    expectValidLayout(b.bundle, box.root);
    expectSameApp(b.apk, b.bundle, box.root);
    expectSignedBy(b.bundle, "CN=Upload Key,O=Tansy", box.root);
    const std::string apkMf(b.apk.at("META-INF/MANIFEST.MF").begin(), b.apk.at("META-INF/MANIFEST.MF").end());
    EXPECT_NE(apkMf.find("SHA1-Digest"), std::string::npos) << "the APK's own v1 is SHA-1 for API 14";
    std::string signer, error;
    EXPECT_TRUE(apkweld::aab::verifyBundle(b.bundleBytes, signer, error)) << error;
    EXPECT_EQ(signer, "CN=Upload Key, O=Tansy");
    // One flipped byte in any entry fails our own check.
    apkweld::Bytes flipped = b.bundleBytes;
    apkweld::ZipArchive a;
    ASSERT_TRUE(apkweld::ZipArchive::view(b.bundleBytes, a));
    flipped[a.find("base/dex/classes.dex")->dataOffset + 10] ^= 1;
    EXPECT_FALSE(apkweld::aab::verifyBundle(flipped, signer, error));
}

// What an app built by aapt may hold beyond the test base APK: locales (one
// with a region), night and landscape values, a style with its parent, a
// plural, an attribute with enum symbols, a styled string, a dimension, a
// fraction, an id, a string array with a backslash and a leading @, and a
// layout that refers to them. The bundle says the same as the APK.
TEST(ApkweldBundle, EveryKindOfResourceOfAnAaptBuild) {
    apkweld_res::TempFolder work;
    const fs::path tree = work.path / "tree";
    fs::copy(apkweld_res::decodedBase(), tree, fs::copy_options::recursive);
    auto put = [&](const std::string &path, const std::string &text) {
        fs::create_directories((tree / path).parent_path());
        ASSERT_TRUE(apkweld::writeFile(tree / path, text));
    };
    put("res/values/rich.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<resources>
    <attr name="tint_mode" format="enum"><enum name="src" value="1" /><enum name="dst" value="2" /></attr>
    <style name="Odd" parent="@android:style/Theme"><item name="android:windowNoTitle">true</item><item name="android:textColor">#ff112233</item><item name="tint_mode">dst</item></style>
    <plurals name="apples"><item quantity="one">%d apple</item><item quantity="other">%d apples</item></plurals>
    <string name="styled">Hello <b>bold</b> and <i>slanted</i></string>
    <dimen name="gap">12dp</dimen>
    <fraction name="part">50%</fraction>
    <item type="id" name="marker" />
    <string-array name="words"><item>a\\b</item><item>\@c</item></string-array>
</resources>
)");
    put("res/values-fr/rich.xml", "<resources><string name=\"styled\">Bonjour</string>"
                                  "<plurals name=\"apples\"><item quantity=\"one\">%d pomme</item>"
                                  "<item quantity=\"many\">%d pommes</item></plurals></resources>\n");
    put("res/values-pt-rBR/rich.xml", "<resources><string name=\"styled\">Ol\xC3\xA1</string></resources>\n");
    put("res/values-night/rich.xml", "<resources><dimen name=\"gap\">14dp</dimen></resources>\n");
    put("res/values-land/rich.xml", "<resources><dimen name=\"gap\">16dp</dimen></resources>\n");
    put("res/layout/main.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<LinearLayout xmlns:android="http://schemas.android.com/apk/res/android" android:orientation="vertical" android:layout_width="match_parent" android:layout_height="wrap_content">
    <TextView android:id="@+id/label" android:text="@string/styled" android:textSize="@dimen/gap" android:contentDescription="C:\\dir\\@x" />
    text between
</LinearLayout>
)");
    const fs::path apkPath = work.path / "rich.apk";
    int rc = -1;
    const std::string out = tool("apktool", {"b", tree.string(), "-o", apkPath.string()}, &rc);
    ASSERT_EQ(rc, 0) << out;
    const apkweld::Bytes apk = readBytes(apkPath);
    apkweld::Bytes bundle;
    std::string error;
    ASSERT_TRUE(apkweld::aab::bundleFromApk(apk, bundle, error)) << error;
    const Files apkFiles = entries(apk), bundleFiles = entries(bundle);
    expectValidLayout(bundleFiles, work.path);
    expectSameApp(apkFiles, bundleFiles, work.path);
    // Every kind was there to be compared.
    const std::string table = apkweld_bundle::tableText(
        protocDecode(bundleFiles.at("base/resources.pb"), "aapt.pb.ResourceTable", work.path));
    for (const char *kind :
         {"attr/tint_mode#", "style/Odd#", "] = style parent=0x01030005[", "plurals/apples#",
          "] = plurals[one=s:%d pomme;many=s:%d pommes;]", "string/styled#",
          "[fr] = s:Bonjour", "[pt-rBR] = s:Ol\xC3\xA1", "s:Hello bold and slanted|b,6,9|i,15,21",
          "dimen/gap#", "[night-v8] = dim:", "[land] = dim:", "fraction/part#", "id/marker#",
          "] = id", "array/words#", "] = array[s:a\\b;s:@c;]"})
        EXPECT_NE(table.find(kind), std::string::npos) << kind << "\n" << table;
    std::string layout;
    protocDecode(bundleFiles.at("base/res/layout/main.xml"), "aapt.pb.XmlNode", work.path, &layout);
    EXPECT_NE(layout.find("value: \"C:\\\\dir\\\\@x\""), std::string::npos) << layout;
}
