// apkweld's two engines on the same scripts: the native engine (the
// default) and the apktool route (--engine apktool) build apps that aapt
// sees alike (badging, the manifest's and settings.xml's trees, every
// resource value) with the same files; an element the native engine does
// not support goes to the apktool route, or stops the build with a message
// naming it when apktool and Java are not there; and the native engine
// needs no outside program at all.
#include "apkweld_e2e_support.h"
#include "apkweld_res_support.h"

#include "crypto/encrypt.h"
#include "image/images.h"
#include "zip/zip.h"

#include <algorithm>
#include <functional>
#include <regex>

using namespace apkweld_e2e;
using tansy::Project;
using tansy::ProjectApp;
using tansy::ProjectConsole;

namespace {

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

std::map<std::string, apkweld::Bytes> entries(const fs::path &apk) {
    apkweld::Bytes bytes;
    EXPECT_TRUE(apkweld::readFile(apk, bytes)) << apk;
    apkweld::ZipArchive a;
    EXPECT_TRUE(apkweld::ZipArchive::open(bytes, a)) << apk;
    std::map<std::string, apkweld::Bytes> out;
    for (const auto &e : a.entries()) {
        if (e.name.compare(0, 9, "META-INF/") == 0) continue;
        std::string error;
        EXPECT_TRUE(a.read(e, out[e.name], error)) << error;
    }
    return out;
}

// What the package's encrypted file says, decrypted with the password.
std::string decrypted(const apkweld::Bytes &sealed, const std::string &password,
                      const fs::path &work) {
    if (sealed.size() < 32) return "(too short)";
    apkweld::writeFile(work / "body.bin", std::string(sealed.begin() + 16, sealed.end()));
    const apkweld::AesKey key = apkweld::passwordKey(password);
    auto hex = [](const std::uint8_t *p, size_t n) {
        std::string h;
        for (size_t i = 0; i < n; ++i)
            h += "0123456789abcdef"[p[i] >> 4], h += "0123456789abcdef"[p[i] & 15];
        return h;
    };
    return tool("openssl", {"enc", "-d", "-aes-128-cbc", "-K", hex(key.data(), key.size()), "-iv",
                            hex(sealed.data(), 16), "-in", (work / "body.bin").string()});
}

std::vector<std::string> classes(const fs::path &apk) {
    std::vector<std::string> out;
    const std::string dump = tool("dexdump", {apk.string()});
    std::regex re("Class descriptor  : '([^']*)'");
    for (std::sregex_iterator it(dump.begin(), dump.end(), re), end; it != end; ++it)
        out.push_back((*it)[1]);
    std::sort(out.begin(), out.end());
    return out;
}

// Builds the script with one engine; the APK is moved aside, named after it.
fs::path build(const Sandbox &box, const std::string &script, const std::string &apkName,
               const std::string &engine, const apkweld::ExtraEnvironment &env = {}) {
    const ToolRun run = runApkweldWith({"--engine", engine, script}, env);
    EXPECT_EQ(run.exitCode, 0) << engine << "\n" << run.output;
    EXPECT_EQ(run.lines.size(), 2u) << run.output;
    const fs::path apk = box.root / (engine + ".apk");
    std::error_code ec;
    fs::rename(box.home / apkName, apk, ec);
    EXPECT_FALSE(ec) << engine << " wrote no " << apkName;
    return apk;
}

// aapt sees the same app; every file but the compiled XML, the table and
// the code is the same, byte for byte (encrypted ones once decrypted,
// pictures of res/ pixel for pixel).
// passwordOf names the password of an encrypted file, empty for the others.
void expectSameApp(const fs::path &apktool, const fs::path &native,
                   const std::function<std::string(const std::string &)> &passwordOf,
                   const fs::path &work) {
    using apkweld_res::lineDiff;
    const std::string ba = tool("aapt", {"dump", "badging", apktool.string()});
    const std::string bn = tool("aapt", {"dump", "badging", native.string()});
    EXPECT_EQ(ba, bn) << lineDiff(ba, bn);
    for (const char *file : {"AndroidManifest.xml", "res/xml/settings.xml"}) {
        const std::string a = apkweld_res::xmltree(apktool, file),
                          n = apkweld_res::xmltree(native, file);
        EXPECT_EQ(a, n) << file << " (< apktool route, > native)\n" << lineDiff(a, n);
    }
    const std::string ra = apkweld_res::resourceValues(apktool),
                      rn = apkweld_res::resourceValues(native);
    EXPECT_EQ(ra, rn) << "(< apktool route, > native)\n" << lineDiff(ra, rn);
    EXPECT_EQ(classes(apktool), classes(native));

    const auto a = entries(apktool), n = entries(native);
    std::vector<std::string> namesA, namesN;
    for (const auto &e : a)
        namesA.push_back(e.first);
    for (const auto &e : n)
        namesN.push_back(e.first);
    EXPECT_EQ(namesA, namesN);
    for (const auto &[name, bytes] : a) {
        auto other = n.find(name);
        if (other == n.end()) continue;
        const bool compiled = name == "AndroidManifest.xml" || name == "resources.arsc" ||
                              (name.compare(0, 4, "res/") == 0 && name.size() > 4 &&
                               name.compare(name.size() - 4, 4, ".xml") == 0) ||
                              name.compare(0, 7, "classes") == 0;
        if (compiled) continue;
        if (name.compare(0, 4, "res/") == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".png") == 0) {
            // aapt recompresses the pictures it packs, and clears the colour
            // of what is fully transparent: the same pixels otherwise.
            apkweld::Image x, y;
            ASSERT_TRUE(apkweld::decodeImage(std::string(bytes.begin(), bytes.end()), x)) << name;
            ASSERT_TRUE(
                apkweld::decodeImage(std::string(other->second.begin(), other->second.end()), y))
                << name;
            EXPECT_EQ(x.width, y.width) << name;
            EXPECT_EQ(x.height, y.height) << name;
            for (auto *image : {&x, &y})
                for (size_t i = 0; i + 3 < image->rgba.size(); i += 4)
                    if (image->rgba[i + 3] == 0)
                        image->rgba[i] = image->rgba[i + 1] = image->rgba[i + 2] = 0;
            EXPECT_TRUE(x.rgba == y.rgba) << name << " has other pixels";
            continue;
        }
        if (const std::string password = passwordOf(name); !password.empty()) {
            const std::string plain = decrypted(bytes, password, work);
            EXPECT_NE(plain, "(too short)") << name;
            EXPECT_EQ(plain, decrypted(other->second, password, work)) << name;
            continue;
        }
        EXPECT_TRUE(bytes == other->second) << name << " differs";
    }
}

TEST(ApkweldEngines, ProjectWithEverySetting) {
    Sandbox box;
    box.put("nuv-basic/source/game.bas", "INCLUDE lib.bas\r\nPRINT 1\r\n");
    box.put("nuv-basic/source/lib.bas", "FN.DEF f()\r\n");
    box.put("nuv-basic/data/levels/one.txt", "level 1");
    box.put("nuv-basic/databases/scores.db", "db");
    apkweld::Image icon; // wider than high
    icon.width = 300;
    icon.height = 200;
    icon.rgba.assign(300 * 200 * 4, 0);
    for (size_t i = 0; i < icon.rgba.size(); i += 4)
        icon.rgba[i] = icon.rgba[i + 3] = 255;
    box.put("art/icon.png", apkweld::encodePng(icon));
    box.put("art/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");

    Project p =
        newProject("Libby's  Game & Co", "Snake", "com.example.libby", "nuv-basic/source/game.bas");
    p.projectFiles =
        std::vector<std::string>{"1nuv-basic/source/lib.bas", "1nuv-basic/data/levels/one.txt",
                                 "1nuv-basic/databases/scores.db"};
    p.app.setText(ProjectApp::iconPath, (box.home / "art/icon.png").string());
    p.app.setText(ProjectApp::splashImage, (box.home / "art/splash.jpg").string());
    p.app.setText(ProjectApp::versionName, "1.2 beta");
    p.app.setText(ProjectApp::versionCode, "12");
    p.app.setText(ProjectApp::splashColor, "00FF00");
    p.app.setText(ProjectApp::loadingMessage, "Loading \"levels\"...");
    p.app.setText(ProjectApp::progressMarker, "@");
    p.app.setValue(ProjectApp::advancedSettings, 1);
    p.app.setValue(ProjectApp::encryptSources, 1);
    p.app.setValue(ProjectApp::autoStart, 1);
    p.app.setValue(ProjectApp::hardwareAcceleration, 1);
    p.app.setValue(ProjectApp::showLoadingMessage, 1);
    p.app.setValue(ProjectApp::splashTime, 2500);
    p.app.setValue(ProjectApp::permission(8), 1);
    p.app.setValue(ProjectApp::permission(2), 1);
    p.console.setValue(ProjectConsole::fontSize, 3);
    p.console.setValue(ProjectConsole::fontTypeface, 2);
    p.console.setValue(ProjectConsole::screenOrientation, 3);
    p.console.setValue(ProjectConsole::linedConsole, 0);
    p.console.setText(ProjectConsole::fontColor, "0xff112233");
    const std::string script = box.writeScript(p);
    const fs::path apktool = build(box, script, "LibbysGameCo.apk", "apktool");
    const fs::path native = build(box, script, "LibbysGameCo.apk", "native");
    expectSameApp(
        apktool, native,
        [](const std::string &name) { return has(name, "/source/") ? "com.example.libby" : ""; },
        box.root);
}

TEST(ApkweldEngines, PlainProjectWithoutSplash) {
    Sandbox box;
    box.put("nuv-basic/source/tj.bas", "PRINT \"Tom & Jerry\"\r\n");
    box.put("nuv-basic/data/pic.png", "not looked at");
    Project p =
        newProject("Tom & Jerry", "TomJerry", "com.nuv.tomjerry", "nuv-basic/source/tj.bas");
    p.projectFiles = std::vector<std::string>{"0nuv-basic/data/pic.png"};
    p.app.setValue(ProjectApp::splashDisplay, 0);
    const std::string script = box.writeScript(p);
    const fs::path apktool = build(box, script, "TomJerry.apk", "apktool");
    const fs::path native = build(box, script, "TomJerry.apk", "native");
    expectSameApp(
        apktool, native, [](const std::string &) { return ""; }, box.root);
}

// What the wizard does not write but the vocabulary allows: files in lib/
// and nested assets, deletions of files and folders, a picture whose name
// says another type, a tall icon, a new value of every type, a package
// outside the old one's tree.
TEST(ApkweldEngines, EveryElementOfTheVocabulary) {
    Sandbox box;
    box.put("lib/libx.so", std::string(70000, 'x'));
    box.put("data/a.txt", "first");
    box.put("data/b.txt", "second");
    apkweld::Image tall;
    tall.width = 40;
    tall.height = 90;
    tall.rgba.assign(40 * 90 * 4, 200);
    box.put("art/tall.png", apkweld::encodePng(tall));
    box.put("art/wide.png", apkweld::encodePng(tall));
    const std::string script = (box.home / "Odd.xml").string();
    box.put("Odd.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<set_local_folder path=\"" +
                           box.home.string() + "/\" />\n<use_base_apk source=\"" +
                           baseApk().string() +
                           R"(" target="Odd.apk">
    <copy_file source="lib/libx.so" target="lib/armeabi-v7a/libx.so" />
    <copy_file source="data/a.txt" target="assets/one/a.txt" />
    <copy_file source="data/b.txt" target="assets\one\b.txt" />
    <delete_file source="assets/one/b.txt" />
    <copy_file source="data/a.txt" target="assets/two/a.txt" />
    <delete_folder source="assets/two" />
    <encrypt_file source="assets/one/a.txt" password="pw" />
    <delete_file source="res/drawable/splash.png" />
    <copy_file source="art/wide.png" target="res/drawable/splash.peg" />
    <set_app_icon source="art/tall.png" />
    <modify_xml source="res/xml/settings.xml">
        <set_attribute_value tag="CheckBoxPreference" attribute="android:defaultValue" value="True" />
        <set_attribute_value tag='EditTextPreference android:key="font_pref"' attribute="android:summary" value="Size &amp; face" />
    </modify_xml>
    <modify_xml_values type="string"><set_xml_value name="fresh" value=" new  one " /></modify_xml_values>
    <modify_xml_values type="bool"><set_xml_value name="fresh_flag" value="true" /></modify_xml_values>
    <modify_xml_values type="integer"><set_xml_value name="fresh_number" value="0x10" /></modify_xml_values>
    <modify_xml_values type="color"><set_xml_value name="fresh_color" value="#123" /></modify_xml_values>
    <modify_xml_values type="array"><set_xml_value name="fresh_list"><item>a</item><item>b</item></set_xml_value></modify_xml_values>
    <modify_manifest>
        <add_permission name="VIBRATE" />
        <remove_tag tag="receiver" contains=".BootUpReceiver" />
        <set_attribute_value tag="application" attribute="android:label" value="Odd app" />
    </modify_manifest>
    <change_package old="com.nuv.basic" new="org.odd.app" />
</use_base_apk>
)");
    const fs::path apktool = build(box, script, "Odd.apk", "apktool");
    const fs::path native = build(box, script, "Odd.apk", "native");
    expectSameApp(
        apktool, native,
        [](const std::string &name) { return name == "assets/one/a.txt" ? "pw" : ""; }, box.root);
    const auto files = entries(native);
    EXPECT_EQ(decrypted(files.at("assets/one/a.txt"), "pw", box.root), "first");
    EXPECT_EQ(files.count("assets/one/b.txt"), 0u);
    EXPECT_EQ(files.count("assets/two/a.txt"), 0u);
}

// An element the native engine does not carry out goes to the apktool
// route when it is there; without it the build stops, naming the element,
// and leaves the previous APK alone. A script the native engine carries
// out needs no outside program at all.
TEST(ApkweldEngines, UnsupportedElementsAndNoJava) {
    Sandbox box;
    box.put("nuv-basic/source/x.bas", "PRINT 3\r\n");
    const std::string script = (box.home / "Turn.xml").string();
    box.put("Turn.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<set_local_folder path=\"" +
                            box.home.string() + "/\" />\n<use_base_apk source=\"" +
                            baseApk().string() +
                            R"(" target="Turn.apk">
    <copy_file source="nuv-basic/source/x.bas" target="assets/x.bas" />
    <modify_manifest>
        <set_attribute_value tag='activity android:name=".Basic"' attribute="android:screenOrientation" value="landscape" />
    </modify_manifest>
</use_base_apk>
)");
    ToolRun run = runApkweld(script, {}, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run.output,
                    "the built-in engine cannot carry out modify_manifest (line 5): "
                    "the attribute android:screenOrientation; the apktool route builds the app"))
        << run.output;
    EXPECT_TRUE(has(apkweld_res::xmltree(box.home / "Turn.apk", "AndroidManifest.xml"),
                    "android:screenOrientation(0x0101001e)=(type 0x10)0x0"));

    // No program at all on PATH: the apktool route is not there.
    const fs::path empty = box.root / "nothing";
    fs::create_directories(empty);
    box.put("Turn.apk", "previous");
    run = runApkweld(script, {{"PATH", empty.string()}});
    ASSERT_EQ(run.exitCode, 1) << run.output;
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[1], "Step failed: modify_manifest (line 5)");
    const std::string javaNeeded =
        "This build needs Java 8 or later and apktool (apktool.jar in the tools folder), which "
        "are not installed. Install Java from https://java.example.com/download/, then build "
        "again.";
    EXPECT_EQ(run.lines[2], javaNeeded + " The built-in engine cannot carry out modify_manifest "
                                         "(line 5): the attribute android:screenOrientation");
    EXPECT_EQ(readText(box.home / "Turn.apk"), "previous");
    // The same when the apktool engine is asked for by hand.
    run = runApkweldWith({"--engine", "apktool", script}, {{"PATH", empty.string()}});
    ASSERT_EQ(run.exitCode, 1) << run.output;
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[2], javaNeeded + " The apktool engine was chosen (--engine apktool).");
    EXPECT_EQ(readText(box.home / "Turn.apk"), "previous");

    // The wizard's own project, with nothing on PATH (the build run puts
    // the default splash picture in place).
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    Project p = newProject("Quick", "Quick", "com.nuv.quick", "nuv-basic/source/x.bas");
    p.app.setValue(ProjectApp::advancedSettings, 1);
    run = runApkweld(box.writeScript(p), {{"PATH", empty.string()}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines.at(1), "Quick.apk correctly produced");
    int rc = -1;
    const std::string verified =
        tool("apksigner", {"verify", (box.home / "Quick.apk").string()}, &rc);
    EXPECT_EQ(rc, 0) << verified;
    EXPECT_TRUE(has(tool("aapt", {"dump", "badging", (box.home / "Quick.apk").string()}),
                    "package: name='com.nuv.quick'"));
}

} // namespace
