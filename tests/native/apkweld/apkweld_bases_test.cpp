// apkweld on base APKs laid out as current Android tools lay them out: each
// base is built in the test by apktool (with aapt) from the test base's
// sources with a few files changed, built by both engines, and the APKs are
// looked into with aapt, apksigner and zipalign. What the user sets must be
// what the phone shows: translated names, package values, icons.
#include "apkweld_e2e_support.h"
#include "apkweld_res_support.h"

#include "image/images.h"
#include "script/package_rename.h"
#include "zip/zip.h"

#include <algorithm>
#include <map>
#include <regex>

using namespace apkweld_e2e;

namespace {

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The test base's apktool sources, with files replaced or added (an empty
// text removes the file), built by apktool into <root>/base.apk.
fs::path makeBase(const Sandbox &box, const std::map<std::string, std::string> &files) {
    const fs::path src = box.root / "base-src", apk = box.root / "base.apk";
    // Clearing earlier sources first lets one sandbox build several bases without files left over
    // from a previous call.
    fs::remove_all(src);
    fs::copy(fs::path(TANSY_SOURCE_DIR) / "programs/basicapk/src", src,
             fs::copy_options::recursive);
    for (const auto &[name, text] : files) {
        // An empty text deletes the file. Any other text replaces or adds it, creating its parent
        // folders first.
        if (text.empty()) {
            fs::remove(src / name);
            continue;
        }
        fs::create_directories((src / name).parent_path());
        EXPECT_TRUE(apkweld::writeFile(src / name, text)) << name;
    }
    int rc = -1;
    const std::string out = tool("apktool", {"b", "-q", "-o", apk.string(), src.string()}, &rc);
    // A failed apktool build is only an EXPECT, and the path is returned anyway, so later steps
    // then fail on a missing APK.
    EXPECT_EQ(rc, 0) << out;
    return apk;
}

// A build script on the base with the given elements; returns its path.
std::string writeScript(const Sandbox &box, const fs::path &base, const std::string &elements) {
    box.put("Fixture.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<set_local_folder path=\"" +
                               box.home.string() + "/\" />\n<use_base_apk source=\"" +
                               base.string() + "\" target=\"Fixture.apk\">\n" + elements +
                               "\n</use_base_apk>\n");
    // box.put writes under box.home, which is where this returned path points.
    return (box.home / "Fixture.xml").string();
}

// Builds the script with one engine ("native" or "apktool"); the APK is
// moved aside, named after the engine.
fs::path build(const Sandbox &box, const std::string &script, const std::string &engine) {
    const ToolRun run = runApkweldWith({"-v", "--engine", engine, script});
    EXPECT_EQ(run.exitCode, 0) << engine << "\n" << run.output;
    // -v makes the run's output show its route. This check fails if the build was handed to the
    // apktool route instead of the engine asked for.
    EXPECT_FALSE(has(run.output, "the apktool route builds the app")) << run.output;
    const fs::path apk = box.root / (engine + ".apk");
    std::error_code ec;
    fs::remove(apk, ec);
    // Each engine's APK is moved to <root>/<engine>.apk, so both builds of one script can be
    // inspected. The removal clears an APK from an earlier call, and only the rename's error code
    // is checked.
    fs::rename(box.home / "Fixture.apk", apk, ec);
    EXPECT_FALSE(ec) << engine << " wrote no APK";
    return apk;
}

// The lines of one configuration in aapt's dump of the resources (every
// type's section of it).
std::string configSection(const std::string &dump, const std::string &config) {
    std::string out;
    const std::string head = "config " + config + ":";
    // The head includes the colon, so "config land:" does not match "config land-v13:". Each
    // search restarts one past the last hit, which gathers a configuration from every type's
    // section it appears in.
    for (std::size_t at = dump.find(head); at != std::string::npos; at = dump.find(head, at + 1)) {
        // A section ends at the next "config " heading or the next " type " line, whichever comes
        // first. std::min copes with one of them being npos, the largest size_t, and when both are
        // npos the rest of the dump is taken.
        const std::size_t end =
            std::min(dump.find("config ", at + head.size()), dump.find(" type ", at));
        out += dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return out;
}

// aapt's dump of the resources without whether each is public: apktool
// declares every resource it decodes public, so the apktool route makes
// public what a base built from sources did not declare so.
std::string valuesWithoutPublic(const fs::path &apk) {
    // Removes every " (PUBLIC)" marker and every "flags=0x" followed by eight hex digits, so the
    // two engines' dumps can be compared without either.
    return std::regex_replace(apkweld_res::resourceValues(apk),
                              std::regex(" \\(PUBLIC\\)|flags=0x[0-9a-f]{8}"), "");
}

// The native engine builds first, then apktool. Tests store results keyed by engine and compare
// the two after the loop.
const char *const kEngines[] = {"native", "apktool"};

std::string badging(const fs::path &apk) { return tool("aapt", {"dump", "badging", apk.string()}); }

// A base that translates the values the script sets: every translation
// takes the user's value, on both engines, and both engines agree on every
// value.
TEST(ApkweldBases, ValuesTheUserSetsWinInEveryConfiguration) {
    Sandbox box;
    // French and Austrian German names, a landscape bool and a French array put each value the
    // script sets into more than one configuration.
    const fs::path base = makeBase(
        box, {{"res/values-fr/strings.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
               "    <string name=\"app_name\">Basique</string>\n"
               "    <string name=\"run_name\">Lancer</string>\n</resources>\n"},
              {"res/values-de-rAT/strings.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
               "    <string name=\"app_name\">Basik</string>\n</resources>\n"},
              {"res/values-land/bools.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
               "    <bool name=\"splash_display\">false</bool>\n</resources>\n"},
              {"res/values-fr/arrays.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
               "    <string-array name=\"loading_msg\"><item>Patience</item></string-array>\n"
               "</resources>\n"}});
    // Checks that the base really shows the French label before any edit, so its absence
    // afterwards shows the edit took effect.
    ASSERT_TRUE(has(badging(base), "application-label-fr:'Basique'"));
    const std::string script = writeScript(box, base, R"(
    <modify_xml_values type="string">
        <set_xml_value name="app_name" value="Tom's Game" />
        <set_xml_value name="run_name" value="Run it" />
    </modify_xml_values>
    <modify_xml_values type="bool"><set_xml_value name="splash_display" value="true" /></modify_xml_values>
    <modify_xml_values type="array"><set_xml_value name="loading_msg"><item>Wait</item></set_xml_value></modify_xml_values>)");
    std::map<std::string, std::string> values;
    for (const char *engine : kEngines) {
        const fs::path apk = build(box, script, engine);
        const std::string b = badging(apk);
        // The de-rAT configuration appears in badging as de-AT.
        for (const char *label : {"application-label:'Tom's Game'",
                                  "application-label-fr:'Tom's Game'",
                                  "application-label-de-AT:'Tom's Game'"})
            EXPECT_TRUE(has(b, label)) << engine << ": " << label << "\n" << b;
        EXPECT_FALSE(has(b, "Basique") || has(b, "Basik")) << engine << "\n" << b;
        const std::string v = apkweld_res::resourceValues(apk);
        // The old translations must be gone from the dump altogether, not just hidden behind the
        // default value.
        for (const char *gone : {"Lancer", "Patience"})
            EXPECT_FALSE(has(v, gone)) << engine << ": " << gone;
        // values-land holds splash_display true now (bool data ffffffff).
        EXPECT_TRUE(has(configSection(v, "land"), "bool/splash_display: t=0x12 d=0xffffffff"))
            << engine << "\n" << v;
        values[engine] = v;
    }
    // Beyond the values the user set, the whole resource dump must be the same for both engines.
    EXPECT_EQ(values["native"], values["apktool"])
        << apkweld_res::lineDiff(values["apktool"], values["native"]);
}

// The forms of a manifest value that names the app's package.
TEST(ApkweldBases, PackageValuesFollowTheRename) {
    // Each case gives an element, an attribute, the base value, and the value expected after
    // renaming com.nuv.basic to org.game.app. The package matches only as a whole name or when
    // followed by "." or ":", so com.nuv.basicx stays as it is. Authority lists are renamed part
    // by part at each ';', and relative names such as ".Basic" and ":sync" are left alone.
    const struct {
        const char *element, *attribute, *value, *renamed;
    } cases[] = {
        {"activity", "android:name", "com.nuv.basic.Basic", "org.game.app.Basic"},
        {"activity", "android:name", ".Basic", ".Basic"},
        {"activity", "android:name", "com.nuv.basicx.Basic", "com.nuv.basicx.Basic"},
        {"provider", "android:authorities", "com.nuv.basic", "org.game.app"},
        {"provider", "android:authorities", "com.nuv.basic.files;com.nuv.basic;org.other;com.nuv.basicx",
         "org.game.app.files;org.game.app;org.other;com.nuv.basicx"},
        {"provider", "android:authorities", "org.other", "org.other"},
        {"activity", "android:taskAffinity", "com.nuv.basic", "org.game.app"},
        {"activity", "android:taskAffinity", "com.nuv.basicx", "com.nuv.basicx"},
        {"activity", "android:taskAffinity", "", ""},
        {"service", "android:process", "com.nuv.basic:sync", "org.game.app:sync"},
        {"service", "android:process", "com.nuv.basic", "org.game.app"},
        {"service", "android:process", ":sync", ":sync"},
        {"service", "android:process", "com.nuv.basicx:sync", "com.nuv.basicx:sync"},
        {"permission", "android:name", "com.nuv.basic", "org.game.app"},
        {"permission", "android:name", "com.nuv.basic.C2D", "org.game.app.C2D"},
        {"permission-group", "android:name", "com.nuv.basic", "org.game.app"},
        {"permission-tree", "android:name", "com.nuv.basic", "org.game.app"},
        {"uses-permission", "android:name", "com.nuv.basic", "org.game.app"},
        {"uses-permission-sdk-23", "android:name", "com.nuv.basic", "org.game.app"},
        {"provider", "android:readPermission", "com.nuv.basic", "org.game.app"},
        {"provider", "android:writePermission", "com.nuv.basic", "org.game.app"},
        {"activity", "android:permission", "com.nuv.basic", "org.game.app"},
        {"permission", "android:permissionGroup", "com.nuv.basic", "org.game.app"},
        // Not a package value: the same text elsewhere stays.
        {"meta-data", "android:value", "com.nuv.basic", "com.nuv.basic"},
        {"activity", "android:name", "com.nuv.basic", "com.nuv.basic"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(apkweld::renamedPackageValue(c.element, c.attribute, c.value, "com.nuv.basic",
                                               "org.game.app"),
                  c.renamed)
            << c.element << " " << c.attribute << "=\"" << c.value << "\"";

    // A base that declares them, renamed by both engines: aapt sees the new
    // values, and two apps built from the base no longer share a provider.
    Sandbox box;
    std::string manifest = apkweld_e2e::readText(fs::path(TANSY_SOURCE_DIR) /
                                                 "programs/basicapk/src/AndroidManifest.xml");
    // A replace with count 0 inserts text before the found line. Permissions go before the
    // application element, and the new components go just before its end.
    manifest.replace(manifest.find("    <application"), 0,
                     "    <permission android:name=\"com.nuv.basic\" "
                     "android:protectionLevel=\"signature\"/>\n"
                     "    <permission android:name=\"com.nuv.basic.C2D\" "
                     "android:protectionLevel=\"signature\"/>\n"
                     "    <uses-permission android:name=\"com.nuv.basic\"/>\n"
                     "    <uses-permission android:name=\"com.nuv.basicx.READ\"/>\n");
    manifest.replace(manifest.find("    </application>"), 0,
                     "        <activity android:name=\".Game\" android:taskAffinity=\"com.nuv.basic\" "
                     "android:process=\"com.nuv.basic:game\"/>\n"
                     "        <service android:name=\".Sync\" android:process=\"com.nuv.basic\"/>\n"
                     "        <provider android:name=\".Files\" android:authorities=\"com.nuv.basic\" "
                     "android:exported=\"false\" android:readPermission=\"com.nuv.basic\" "
                     "android:writePermission=\"com.nuv.basic.C2D\"/>\n"
                     "        <provider android:name=\".Many\" android:exported=\"false\" "
                     "android:authorities=\"com.nuv.basic.files;com.nuv.basic;org.other.files\"/>\n");
    const fs::path base = makeBase(box, {{"AndroidManifest.xml", manifest}});
    const std::string script = writeScript(
        box, base, R"(<change_package old="com.nuv.basic" new="org.game.app" />)");
    std::map<std::string, std::string> trees;
    for (const char *engine : kEngines) {
        const fs::path apk = build(box, script, engine);
        // aapt's xmltree shows each attribute's resource id in parentheses before "=". Removing it
        // leaves lines like A: android:name="org.game.app", which the list below matches.
        const std::string tree = std::regex_replace(
            apkweld_res::xmltree(apk, "AndroidManifest.xml"), std::regex("\\(0x[0-9a-f]+\\)="), "=");
        for (const char *value :
             {"A: package=\"org.game.app\"", "A: android:name=\"org.game.app\"",
              "A: android:name=\"org.game.app.C2D\"", "A: android:name=\"com.nuv.basicx.READ\"",
              "A: android:taskAffinity=\"org.game.app\"", "A: android:process=\"org.game.app:game\"",
              "A: android:process=\"org.game.app\"", "A: android:authorities=\"org.game.app\"",
              "A: android:readPermission=\"org.game.app\"",
              "A: android:writePermission=\"org.game.app.C2D\"",
              "A: android:authorities=\"org.game.app.files;org.game.app;org.other.files\""})
            EXPECT_TRUE(has(tree, value)) << engine << ": " << value << "\n" << tree;
        // Fails on any value that still starts with the old package followed by a quote, ';', ':'
        // or '.'. com.nuv.basicx.READ passes, since 'x' follows.
        EXPECT_FALSE(std::regex_search(tree, std::regex("\"com\\.nuv\\.basic[\";:.]")))
            << engine << "\n" << tree;
        trees[engine] = tree;
    }
    EXPECT_EQ(trees["native"], trees["apktool"])
        << apkweld_res::lineDiff(trees["apktool"], trees["native"]);
}

// Arrays of every kind in the base: empty (what a base made to show no
// progress popup holds), strings, integers, references, mixed. Each takes
// the script's items as the apktool route types them, on both engines.
TEST(ApkweldBases, ArraysOfEveryKind) {
    Sandbox box;
    const fs::path base = makeBase(
        box, {{"res/values/arrays.xml",
               R"(<?xml version="1.0" encoding="utf-8"?>
<resources>
    <string-array name="load_file_names"><item>startup.bas</item></string-array>
    <string-array name="loading_msg"/>
    <string-array name="empty_numbers"/>
    <string-array name="stays_empty"/>
    <integer-array name="numbers"><item>1</item><item>2</item></integer-array>
    <array name="string_refs"><item>@string/app_name</item><item>@string/version</item></array>
    <array name="picture_refs"><item>@mipmap/ic_launcher</item><item>@drawable/splash</item></array>
    <array name="mixed"><item>7</item><item>text</item><item>true</item></array>
</resources>
)"}});
    // The second block sets empty_numbers and stays_empty again, and the expected elements hold 9
    // and 11, so the later setting wins. stays_empty's first setting holds only whitespace and a
    // comment.
    const std::string script = writeScript(box, base, R"(
    <modify_xml_values type="array">
        <set_xml_value name="loading_msg"><item>Loading "levels"...</item></set_xml_value>
        <set_xml_value name="empty_numbers"><item>3</item><item>0x10</item></set_xml_value>
        <set_xml_value name="stays_empty">  <!-- no items -->
        </set_xml_value>
        <set_xml_value name="numbers"><item>-4</item></set_xml_value>
        <set_xml_value name="string_refs"><item>@one</item><item>two</item></set_xml_value>
        <set_xml_value name="picture_refs"><item>5</item><item>word</item></set_xml_value>
        <set_xml_value name="mixed"><item>x  y</item><item>12</item><item>false</item><item>#f00</item></set_xml_value>
    </modify_xml_values>
    <modify_xml_values type="array">
        <set_xml_value name="empty_numbers"><item>9</item></set_xml_value>
        <set_xml_value name="stays_empty"><item>11</item></set_xml_value>
    </modify_xml_values>)");
    std::map<std::string, std::string> values;
    for (const char *engine : kEngines) {
        const fs::path apk = build(box, script, engine);
        // aapt's dump does not tell numbers, booleans and colours of an
        // array apart; apktool's decoding of the APK does.
        const fs::path decoded = box.root / (std::string(engine) + "-decoded");
        decode(apk, decoded);
        // Each newline and the indent after it are removed, so each array can be matched as one
        // line. The expected lines show "x  y" becoming "x y", "#f00" becoming "#ffff0000", "@one"
        // in a string array escaped as "\@one", and an empty string-array given numbers turning
        // into an integer-array.
        const std::string arrays = std::regex_replace(
            readText(decoded / "res/values/arrays.xml"), std::regex("\n *"), "");
        for (const char *element : {
                 R"(<string-array name="loading_msg"><item>Loading \"levels\"...</item></string-array>)",
                 R"(<integer-array name="empty_numbers"><item>9</item></integer-array>)",
                 R"(<integer-array name="stays_empty"><item>11</item></integer-array>)",
                 R"(<integer-array name="numbers"><item>-4</item></integer-array>)",
                 R"(<string-array name="string_refs"><item>\@one</item><item>two</item></string-array>)",
                 R"(<array name="picture_refs"><item>5</item><item>word</item></array>)",
                 R"(<array name="mixed"><item>x y</item><item>12</item><item>false</item><item>#ffff0000</item></array>)"})
            EXPECT_TRUE(has(arrays, element)) << engine << ": " << element << "\n" << arrays;
        // The compared text joins the dump without public marks and the decoded arrays.
        const std::string v = valuesWithoutPublic(apk) + arrays;
        values[engine] = v;
    }
    EXPECT_EQ(values["native"], values["apktool"])
        << apkweld_res::lineDiff(values["apktool"], values["native"]);
}

// A test (instrumentation) APK has no resource table: neither engine makes
// an app of it, and the message says what the file is and what is needed.
TEST(ApkweldBases, BaseWithoutResourcesIsRefusedSayingWhatItIs) {
    Sandbox box;
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
        "package=\"com.nuv.basic\">\n"
        "    <instrumentation android:name=\"android.test.InstrumentationTestRunner\" "
        "android:targetPackage=\"com.nuv.game\"/>\n    <application/>\n</manifest>\n";
    // Every file under the test base's res folder maps to an empty text, which makeBase treats as
    // a removal. apktool then builds a base with no resources.arsc, as the listing check confirms.
    std::map<std::string, std::string> files{{"AndroidManifest.xml", manifest}};
    for (const auto &e : fs::recursive_directory_iterator(fs::path(TANSY_SOURCE_DIR) /
                                                          "programs/basicapk/src/res"))
        if (e.is_regular_file())
            files[fs::relative(e.path(), fs::path(TANSY_SOURCE_DIR) / "programs/basicapk/src")
                      .string()] = "";
    const fs::path base = makeBase(box, files);
    int rc = -1;
    const std::string listing = tool("unzip", {"-l", base.string()}, &rc);
    ASSERT_FALSE(has(listing, "resources.arsc")) << listing;
    const std::string script = writeScript(box, base, R"(
    <modify_xml_values type="string"><set_xml_value name="app_name" value="Game" /></modify_xml_values>)");
    for (const char *engine : kEngines) {
        // The failed build must leave this earlier output untouched, as checked at the end of the
        // loop.
        box.put("Fixture.apk", "previous");
        const ToolRun run = runApkweldWith({"--engine", engine, script});
        ASSERT_EQ(run.exitCode, 1) << engine << "\n" << run.output;
        ASSERT_GE(run.lines.size(), 3u) << run.output;
        EXPECT_EQ(run.lines[1], "Step failed: reading the base APK") << engine;
        // rfind(prefix, 0) == 0 is a starts-with test. The rest of the line names the base APK's
        // path.
        EXPECT_EQ(run.lines[2].rfind("The base APK holds no resources: it is a test "
                                     "(instrumentation) APK, which only carries code to test "
                                     "another app and is no app itself. Use the APK of a normal "
                                     "app as the base (with resources.arsc), then build again. "
                                     "Base APK: ",
                                     0),
                  0u)
            << engine << ": " << run.lines[2];
        EXPECT_EQ(readText(box.home / "Fixture.apk"), "previous") << engine;
    }
}

// A base that stores its code uncompressed keeps it so when the rename
// rewrites it, aligned: zipalign and apksigner accept the APK.
TEST(ApkweldBases, StoredCodeStaysStoredAndAligned) {
    Sandbox box;
    std::string yml =
        readText(fs::path(TANSY_SOURCE_DIR) / "programs/basicapk/src/apktool.yml");
    // 6 is the length of "- png\n", so that line is replaced by itself plus "- dex". The check
    // below confirms that the base then stores classes.dex uncompressed.
    yml.replace(yml.find("- png\n"), 6, "- png\n- dex\n");
    const fs::path base = makeBase(box, {{"apktool.yml", yml}});
    ASSERT_TRUE(std::regex_search(tool("unzip", {"-v", base.string()}),
                                  std::regex("Stored .* classes\\.dex")));
    const std::string script = writeScript(
        box, base, R"(<change_package old="com.nuv.basic" new="org.game.app" />)");
    for (const char *engine : kEngines) {
        const fs::path apk = build(box, script, engine);
        const std::string listing = tool("unzip", {"-v", apk.string()});
        EXPECT_TRUE(std::regex_search(listing, std::regex("Stored .* classes\\.dex")))
            << engine << "\n" << listing;
        int rc = -1;
        // zipalign -c only checks the file, and exit code 0 means the entries are aligned as
        // asked.
        std::string out = tool("zipalign", {"-c", "-p", "4", apk.string()}, &rc);
        EXPECT_EQ(rc, 0) << engine << "\n" << out;
        out = tool("apksigner", {"verify", apk.string()}, &rc);
        EXPECT_EQ(rc, 0) << engine << "\n" << out;
        // The class listed under the new package shows that the stored dex was rewritten, not just
        // copied.
        EXPECT_TRUE(has(tool("dexdump", {apk.string()}), "Lorg/game/app/Basic;")) << engine;
    }
}

// A keystore with two keys: the wizard names the project's key alias in
// the script, and the build signs with that key; without an alias the
// message names the keys.
TEST(ApkweldBases, KeystoreWithSeveralKeysTakesTheAlias) {
    Sandbox box;
    const fs::path keystore = box.home / "keys.jks";
    for (const char *alias : {"first", "second"}) {
        int rc = -1;
        const std::string out = tool(
            "keytool", {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048", "-validity", "30",
                        "-keystore", keystore.string(), "-storetype", "JKS", "-alias", alias,
                        "-storepass", "s3cret", "-keypass", "s3cret", "-dname",
                        std::string("CN=Key ") + alias},
            &rc);
        ASSERT_EQ(rc, 0) << out;
    }
    box.put("nuv-basic/source/x.bas", "PRINT 1\r\n");
    // The build run puts the default splash picture in place.
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    tansy::Project p = newProject("Keys", "Keys", "com.nuv.keys", "nuv-basic/source/x.bas");
    p.app.setText(tansy::ProjectApp::keystorePath, keystore.string());
    // The alias is given as "Second" although the key was made as "second". The certificate check
    // below expects the second key, so the alias is matched whatever its case.
    p.app.setText(tansy::ProjectApp::keyAlias, "Second");
    // The keystore password reaches apkweld only through this environment variable.
    const apkweld::ExtraEnvironment env{{"APKWELD_KEYSTORE_PASSWORD", "s3cret"}};
    ToolRun run = runApkweld(box.writeScript(p), env);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int rc = -1;
    const std::string certs = tool(
        "apksigner", {"verify", "--print-certs", (box.home / "Keys.apk").string()}, &rc);
    EXPECT_EQ(rc, 0) << certs;
    EXPECT_TRUE(has(certs, "Signer #1 certificate DN: CN=Key second")) << certs;

    // With no alias the build must fail, and the message lists both aliases found in the keystore.
    p.app.setText(tansy::ProjectApp::keyAlias, "");
    run = runApkweld(box.writeScript(p), env);
    ASSERT_EQ(run.exitCode, 1) << run.output;
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[2], "The keystore holds several keys: first, second. Type the alias of "
                            "the one to sign with in the app's signing details, then build again");
}

// A picture of any shape becomes the icon scaled to fit and centred; one
// too large to decode is refused by its header before anything is written.
TEST(ApkweldBases, PicturesOfAnyShapeFitTheIcon) {
    // The table pins down the rounding and centring. 1200 x 80 into 48 scales by 0.04 to 48 x 3.2,
    // and 3 rows are expected from y 22, which is (48 - 3) / 2 rounded down. 12000 x 5 would scale
    // to a tenth of a row, yet one row at 23 is expected, so a picture never vanishes.
    const struct {
        int width, height, size;
        int x0, y0, w, h; // where the picture lands in the icon
    } shapes[] = {
        {1200, 80, 48, 0, 22, 48, 3},  // wide: 48 x 3.2
        {80, 1200, 48, 22, 0, 3, 48},  // tall
        {12000, 5, 48, 0, 23, 48, 1},  // a line still shows
        {10, 10, 96, 0, 0, 96, 96},    // square, enlarged
        {300, 200, 72, 0, 12, 72, 48}, // as the wizard's tests draw it
    };
    for (const auto &c : shapes) {
        apkweld::Image picture;
        picture.width = c.width;
        picture.height = c.height;
        // The picture is all opaque white, so alpha alone tells picture pixels from transparent
        // padding.
        picture.rgba.assign(static_cast<size_t>(c.width) * c.height * 4, 255);
        const apkweld::Image icon = apkweld::squareIcon(picture, c.size);
        ASSERT_EQ(icon.width, c.size);
        ASSERT_EQ(icon.height, c.size);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const bool inside = x >= c.x0 && x < c.x0 + c.w && y >= c.y0 && y < c.y0 + c.h;
                const unsigned alpha = icon.rgba[(static_cast<size_t>(y) * c.size + x) * 4 + 3];
                EXPECT_EQ(alpha, inside ? 255u : 0u)
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
    }

    // A wide picture (15 to 1) through both engines: every density's icon
    // is the picture across the middle.
    Sandbox box;
    apkweld::Image wide;
    wide.width = 3000;
    wide.height = 200;
    wide.rgba.assign(3000 * 200 * 4, 0);
    // Bytes 1 and 3 of each RGBA pixel are green and alpha, which gives an opaque green picture.
    for (size_t i = 0; i < wide.rgba.size(); i += 4)
        wide.rgba[i + 1] = wide.rgba[i + 3] = 255;
    box.put("art/wide.png", apkweld::encodePng(wide));
    const std::string script =
        writeScript(box, baseApk(), R"(<set_app_icon source="art/wide.png" />)");
    for (const char *engine : kEngines) {
        const fs::path apk = build(box, script, engine);
        const std::string b = badging(apk);
        std::smatch m;
        // The icon aapt lists for density 640 is the one checked below at 192 x 192.
        ASSERT_TRUE(std::regex_search(b, m, std::regex("application-icon-640:'([^']*)'"))) << b;
        apkweld::Image icon;
        ASSERT_TRUE(apkweld::decodeImage(tool("unzip", {"-p", apk.string(), m[1].str()}), icon));
        ASSERT_EQ(icon.width, 192) << engine;
        ASSERT_EQ(icon.height, 192) << engine;
        // At 192 / 3000 = 0.064 the picture becomes 192 x 12.8, about rows 89 to 102 around row
        // 96. So both ends of row 96 are opaque, while rows 85 and 0 are transparent.
        auto alpha = [&](int x, int y) { return icon.rgba[(size_t(y) * 192 + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 96), 255) << engine;
        EXPECT_EQ(alpha(191, 96), 255) << engine;
        EXPECT_EQ(alpha(96, 85), 0) << engine;
        EXPECT_EQ(alpha(96, 0), 0) << engine;
    }

    // 9000 x 8000 by its header: 72 megapixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and then height are each written as four big-endian bytes after the IHDR tag. 9000 x
    // 8000 = 72,000,000 pixels, which is over the 64 megapixels named in the message. Everything
    // after that is zeros, so the refusal has to come from the header.
    for (unsigned v : {9000u, 8000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            huge += static_cast<char>((v >> shift) & 0xff);
    huge += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0') + std::string(64, '\0');
    box.put("art/huge.png", huge);
    const std::string hugeScript =
        writeScript(box, baseApk(), R"(<set_app_icon source="art/huge.png" />)");
    for (const char *engine : kEngines) {
        box.put("Fixture.apk", "previous");
        const ToolRun run = runApkweldWith({"--engine", engine, hugeScript});
        ASSERT_EQ(run.exitCode, 1) << run.output;
        ASSERT_GE(run.lines.size(), 3u);
        // set_app_icon is on the script's fourth line, as writeScript lays it out.
        EXPECT_EQ(run.lines[1], "Step failed: set_app_icon (line 4)");
        EXPECT_EQ(run.lines[2], "The icon is too large: 9000 x 8000 pixels, more than 64 "
                                "megapixels. Choose a smaller picture (an icon needs at most "
                                "512 x 512), then build again. File: " +
                                    (box.home / "art/huge.png").string());
        EXPECT_EQ(readText(box.home / "Fixture.apk"), "previous");
    }
}

// A base whose launcher icon is an adaptive icon (Android 8 and later, with
// a monochrome layer) and whose round icon is a vector drawable, each with
// pictures for the older versions: after set_app_icon the new picture is
// the icon on every version, on both engines.
TEST(ApkweldBases, AdaptiveAndVectorIconsShowTheNewPicture) {
    Sandbox box;
    const fs::path src = fs::path(TANSY_SOURCE_DIR) / "programs/basicapk/src";
    std::string manifest = readText(src / "AndroidManifest.xml");
    // Inserting with count 0 before the first android:icon= adds roundIcon to that same element.
    manifest.replace(manifest.find("android:icon="), 0, "android:roundIcon=\"@drawable/ic_round\" ");
    const std::string vector =
        "<vector xmlns:android=\"http://schemas.android.com/apk/res/android\" "
        "android:width=\"108dp\" android:height=\"108dp\" android:viewportWidth=\"108\" "
        "android:viewportHeight=\"108\">\n    <path android:fillColor=\"#3DDC84\" "
        "android:pathData=\"M0,0h108v108h-108z\"/>\n</vector>\n";
    const fs::path base = makeBase(
        box,
        {{"AndroidManifest.xml", manifest},
         {"res/mipmap-anydpi-v26/ic_launcher.xml",
          "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
          "    <background android:drawable=\"@color/ic_launcher_background\"/>\n"
          "    <foreground android:drawable=\"@drawable/ic_launcher_foreground\"/>\n"
          "    <monochrome android:drawable=\"@drawable/ic_launcher_foreground\"/>\n"
          "</adaptive-icon>\n"},
         {"res/drawable/ic_launcher_foreground.xml", vector},
         {"res/values/colors.xml",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
          "    <color name=\"splash_color\">#ffffffff</color>\n"
          "    <color name=\"ic_launcher_background\">#ff3ddc84</color>\n</resources>\n"},
         {"res/drawable-anydpi-v21/ic_round.xml", vector},
         {"res/drawable-hdpi/ic_round.png", readText(src / "res/mipmap-hdpi/ic_launcher.png")},
         {"res/drawable-xxxhdpi/ic_round.png",
          readText(src / "res/mipmap-xxxhdpi/ic_launcher.png")}});
    // Confirms that aapt takes the adaptive XML as the launcher icon before the edit.
    ASSERT_TRUE(has(badging(base), "mipmap-anydpi-v26/ic_launcher.xml")) << badging(base);
    apkweld::Image red;
    red.width = red.height = 64;
    red.rgba.assign(64 * 64 * 4, 0);
    // Bytes 0 and 3 of each pixel are set, which gives an opaque red picture.
    for (size_t i = 0; i < red.rgba.size(); i += 4)
        red.rgba[i] = red.rgba[i + 3] = 255;
    box.put("art/red.png", apkweld::encodePng(red));
    const std::string script =
        writeScript(box, base, R"(<set_app_icon source="art/red.png" />)");
    for (const char *engine : kEngines) {
        const fs::path apk = build(box, script, engine);
        const std::string b = badging(apk);
        // No icon path in the badging may end in .xml, because after the edit every icon must be a
        // picture.
        EXPECT_FALSE(has(b, ".xml'")) << engine << ": an icon is still a drawing\n" << b;
        const std::string v = apkweld_res::resourceValues(apk);
        // The anydpi configurations must no longer hold the launcher or round icon entries, so no
        // version is left with the old drawings.
        EXPECT_FALSE(has(configSection(v, "anydpi-v26"), "mipmap/ic_launcher:")) << engine << v;
        EXPECT_FALSE(has(configSection(v, "anydpi-v21"), "drawable/ic_round:")) << engine << v;
        // Every icon picture aapt names is the new one.
        int pictures = 0;
        std::regex re("application-icon-[0-9]+:'([^']*)'");
        for (std::sregex_iterator it(b.begin(), b.end(), re), end; it != end; ++it) {
            apkweld::Image icon;
            ASSERT_TRUE(
                apkweld::decodeImage(tool("unzip", {"-p", apk.string(), (*it)[1].str()}), icon))
                << (*it)[1];
            // The offset of the centre pixel: row height / 2 and column width / 2, at four bytes
            // each. Red 255 with green 0 identifies the new picture.
            const size_t centre = (size_t(icon.height / 2) * icon.width + icon.width / 2) * 4;
            EXPECT_EQ(icon.rgba[centre], 255) << engine << " " << (*it)[1];
            EXPECT_EQ(icon.rgba[centre + 1], 0) << engine << " " << (*it)[1];
            ++pictures;
        }
        // Requires that at least five of the icon pictures aapt names were checked.
        EXPECT_GE(pictures, 5) << b;
        // The round icon's PNGs are read at the -v4 paths the built APK holds. A green value of 0
        // at the centre matches the red picture.
        for (const char *path : {"res/drawable-hdpi-v4/ic_round.png", "res/drawable-xxxhdpi-v4/ic_round.png"}) {
            apkweld::Image round;
            ASSERT_TRUE(apkweld::decodeImage(tool("unzip", {"-p", apk.string(), path}), round))
                << engine << " " << path;
            EXPECT_EQ(round.rgba[(size_t(round.height / 2) * round.width + round.width / 2) * 4 + 1],
                      0)
                << engine << " " << path;
        }
        int rc = -1;
        const std::string verified = tool("apksigner", {"verify", apk.string()}, &rc);
        EXPECT_EQ(rc, 0) << verified;
    }
}

} // namespace
