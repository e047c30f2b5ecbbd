// The package edits, on a small decoded tree written by the test (the shape
// apktool gives the base APK).
#include "apktool/edits.h"
#include "image/images.h"
#include "script/script.h"
#include "apktool/steps.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace apkweld;

namespace {

// A small base manifest with two permissions, a file filter with pathPattern, a shortcut activity
// and its alias, a provider whose authority uses the package name, and a disabled receiver. As a
// raw string, the pathPattern holds two literal backslashes.
const char *kManifest =
    R"(<?xml version="1.0" encoding="utf-8" standalone="no"?><manifest xmlns:android="http://schemas.android.com/apk/res/android" package="com.nuv.basic">
    <uses-permission android:name="android.permission.WRITE_EXTERNAL_STORAGE"/>
    <uses-permission android:name="android.permission.INTERNET"/>
    <application android:icon="@mipmap/ic_launcher" android:label="@string/app_name">
        <activity android:name=".Basic">
            <intent-filter>
                <action android:name="android.intent.action.MAIN"/>
            </intent-filter>
            <intent-filter>
                <data android:pathPattern=".*\\.bas" android:scheme="file"/>
            </intent-filter>
        </activity>
        <activity android:name="LauncherShortcuts"/>
        <activity-alias android:name="CreateShortcuts" android:targetActivity="LauncherShortcuts"/>
        <provider android:authorities="com.nuv.basic.files" android:name="com.nuv.basic.Files"/>
        <receiver android:enabled="false" android:name=".BootUpReceiver"/>
    </application>
</manifest>)";

// Each test gets a fresh decoded tree in the temp folder. The folder name includes the process id
// and the test name, so concurrent runs and different tests do not share files.
class ApkweldEdits : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("apkweld_edits_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier aborted run may have left behind under the same name.
        fs::remove_all(root);
        fs::create_directories(root / "res/values");
        fs::create_directories(root / "res/xml");
        fs::create_directories(root / "smali/com/nuv/basic");
        put("AndroidManifest.xml", kManifest);
        // apktool.yml holds the version fields, which the version edits are expected to rewrite.
        put("apktool.yml", "version: 2.7.0\nversionInfo:\n  versionCode: '188'\n  versionName: 01.88.01\n");
        put("res/values/strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                                      "    <string name=\"app_name\">NUV-BASIC!</string>\n"
                                      "    <string name=\"keep\">a &amp; b \\'x\\'</string>\n</resources>\n");
        put("res/values/arrays.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                                     "    <string-array name=\"load_file_names\">\n"
                                     "        <item>startup.bas</item>\n    </string-array>\n</resources>\n");
        put("res/xml/settings.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PreferenceScreen "
            "xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
            "    <EditTextPreference android:key=\"font_pref\" android:defaultValue=\"Medium\"/>\n"
            "    <CheckBoxPreference android:key=\"gr_accel\" android:defaultValue=\"false\"/>\n"
            "</PreferenceScreen>\n");
        // The code holds the exact package string and a longer one sharing its prefix. This checks
        // that a rename touches whole names only, and that references into the sub package follow
        // the move.
        put("smali/com/nuv/basic/Basic.smali",
            ".class public Lcom/nuv/basic/Basic;\n.super Landroid/app/Activity;\n"
            "const-string v0, \"com.nuv.basic\"\nconst-string v1, \"com.nuv.basicx\"\n"
            "invoke-virtual {p0}, Lcom/nuv/basic/sub/Helper;->run()V\n");
        put("smali/com/nuv/basic/sub/Helper.smali", ".class public Lcom/nuv/basic/sub/Helper;\n");
    }
    void TearDown() override { fs::remove_all(root); }

    // Creates any missing parent folders first. A failed write is fatal only to this helper.
    void put(const std::string &rel, const std::string &text) {
        fs::create_directories((root / rel).parent_path());
        ASSERT_TRUE(writeFile(root / rel, text));
    }
    // readFile's result is ignored, and t starts empty.
    std::string get(const std::string &rel) {
        std::string t;
        readFile(root / rel, t);
        return t;
    }
    // The first edit of a script whose use_base_apk holds `body`.
    ScriptElement edit(const std::string &body) {
        auto r = parseScript("<use_base_apk source=\"b.apk\" target=\"o.apk\">" + body +
                             "</use_base_apk>");
        EXPECT_TRUE(r.ok) << r.error;
        script = r.script;
        return r.ok ? r.script.edits.at(0) : ScriptElement{};
    }
    // A fresh Signing is used for each call, and error is cleared so that the message checked
    // afterwards belongs to this call.
    bool apply(const std::string &body) {
        ScriptElement e = edit(body);
        Signing signing;
        error.clear();
        return applyEdit(script, root, e, signing, error);
    }

    fs::path root;
    Script script;
    std::string error;
};

// Apostrophes and backslashes get a backslash, ampersands and angle brackets become entities, and
// quotes become \&quot;. A leading @ or ? is escaped, but the same signs later in the text are not
// ("mail@me?"). A newline becomes \n, and empty stays empty.
TEST(ApkweldEscape, StringValuesReachAaptEscaped) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Libby's Game", "Libby\\'s Game"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"say \"hi\"", "say \\&quot;hi\\&quot;"},
        {"@home", "\\@home"},
        {"?why", "\\?why"},
        {"mail@me?", "mail@me?"},
        {"C:\\dir", "C:\\\\dir"},
        {"<b>", "&lt;b&gt;"},
        {"two\nlines", "two\\nlines"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(aaptEscape(c.in), c.out) << c.in;
}

// A name needs at least two dot-separated parts, no empty part, a letter at the start of each
// part, and only ASCII letters, digits and _. The expected message shows which rule rejected each
// name.
TEST(ApkweldEscape, PackageNames) {
    struct Case {
        const char *name, *error;
    } cases[] = {
        {"com.example.game", nullptr},
        {"com.nuv.Snake_2", nullptr},
        {"com.nuv.3DMaze", "Package name com.nuv.3DMaze is not valid: each part must start with a letter"},
        {"snake", "Package name snake is not valid: it needs at least two parts separated by dots"},
        {"com..game", "Package name com..game is not valid: a part between dots is empty"},
        {"com.my-game", "Package name com.my-game is not valid: only letters A to Z, digits and _ are allowed"},
        {"com.jeu.\xC3\xA9t\xC3\xA9", "Package name com.jeu.\xC3\xA9t\xC3\xA9 is not valid: each part must start with a letter"},
        {"", "The package name is empty"},
    };
    // A name must be accepted exactly when no error is listed for it, and the error text is
    // compared only for rejected names.
    for (const auto &c : cases) {
        std::string error;
        EXPECT_EQ(validPackageName(c.name, error), c.error == nullptr) << c.name;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

// The script's &amp; is an ordinary & once the attribute is parsed, so app_name comes out escaped
// again. new_one does not exist yet and must be added.
TEST_F(ApkweldEdits, StringValuesAreSetEscapedAndOthersKeptAsWritten) {
    ASSERT_TRUE(apply("<modify_xml_values type=\"string\">"
                      "<set_xml_value name=\"app_name\" value=\"Libby's &amp; Tom\" />"
                      "<set_xml_value name=\"new_one\" value=\"@x\" />"
                      "</modify_xml_values>"))
        << error;
    std::string t = get("res/values/strings.xml");
    EXPECT_NE(t.find("<string name=\"app_name\">Libby\\'s &amp; Tom</string>"), std::string::npos) << t;
    EXPECT_NE(t.find("<string name=\"keep\">a &amp; b \\'x\\'</string>"), std::string::npos) << t;
    EXPECT_NE(t.find("<string name=\"new_one\">\\@x</string>"), std::string::npos) << t;
}

// The items are stored escaped, and the old startup.bas item is gone. A body holding only blanks
// and a comment leaves the array empty, written as a self-closing element.
TEST_F(ApkweldEdits, ArraysAreReplacedOrEmptied) {
    ASSERT_TRUE(apply("<modify_xml_values type=\"array\"><set_xml_value name=\"load_file_names\">"
                      "<item>levels/one.txt</item><item>it's.db</item></set_xml_value>"
                      "<set_xml_value name=\"loading_msg\"> <!-- none --> </set_xml_value>"
                      "</modify_xml_values>"))
        << error;
    std::string t = get("res/values/arrays.xml");
    EXPECT_NE(t.find("<item>levels/one.txt</item>"), std::string::npos) << t;
    EXPECT_NE(t.find("<item>it\\'s.db</item>"), std::string::npos) << t;
    EXPECT_EQ(t.find("startup.bas"), std::string::npos) << t;
    EXPECT_NE(t.find("<string-array name=\"loading_msg\"/>"), std::string::npos) << t;
}

// integers.xml does not exist in the tree, so the edit has to create it.
TEST_F(ApkweldEdits, OtherValueTypesGetTheirOwnFiles) {
    ASSERT_TRUE(apply("<modify_xml_values type=\"integer\"><set_xml_value name=\"splash_time\" "
                      "value=\"2500\" /></modify_xml_values>"))
        << error;
    EXPECT_NE(get("res/values/integers.xml").find("<integer name=\"splash_time\">2500</integer>"),
              std::string::npos);
    // A bool without a value attribute is refused, and the message names the element and its
    // script line.
    EXPECT_FALSE(apply("<modify_xml_values type=\"bool\"><set_xml_value name=\"is_apk\">"
                       "</set_xml_value></modify_xml_values>"));
    EXPECT_EQ(error, "<set_xml_value name=\"is_apk\"> needs the attribute value (line 1)");
}

// The tag text selects an element by an attribute it already has. Only the matching element
// changes, and gr_accel keeps its default.
TEST_F(ApkweldEdits, SettingsDefaultsAreSetBySelector) {
    ASSERT_TRUE(apply("<modify_xml source=\"res/xml/settings.xml\">"
                      "<set_attribute_value tag='android:key=\"font_pref\"' "
                      "attribute=\"android:defaultValue\" value=\"Large\" /></modify_xml>"))
        << error;
    std::string t = get("res/xml/settings.xml");
    EXPECT_NE(t.find("android:key=\"font_pref\" android:defaultValue=\"Large\""), std::string::npos) << t;
    EXPECT_NE(t.find("android:key=\"gr_accel\" android:defaultValue=\"false\""), std::string::npos);

    EXPECT_FALSE(apply("<modify_xml source=\"res/xml/settings.xml\">\n"
                       "<set_attribute_value tag='android:key=\"nope\"' "
                       "attribute=\"android:defaultValue\" value=\"1\" /></modify_xml>"));
    EXPECT_EQ(error, "No element matches android:key=\"nope\" in res/xml/settings.xml (line 2)");
}

// Resetting removes both base permissions. CAMERA requested twice is added once, with the
// android.permission. prefix. A dotted name is kept as written. Permissions go before
// <application>. remove_tag drops the whole element whose text contains the given part. The
// version goes to apktool.yml and never into the manifest.
TEST_F(ApkweldEdits, ManifestPermissionsTagsAndVersion) {
    ASSERT_TRUE(apply(
        "<modify_manifest>"
        "<set_attribute_value tag=\"manifest\" attribute=\"android:versionName\" value=\"1.2\" />"
        "<set_attribute_value tag=\"manifest\" attribute=\"android:versionCode\" value=\"12\" />"
        "<reset_permissions /><add_permission name=\"CAMERA\" /><add_permission name=\"CAMERA\" />"
        "<add_permission name=\"com.android.vending.BILLING\" />"
        "<remove_tag tag=\"intent-filter\" contains='android:pathPattern=\".*\\\\.bas\"' />"
        "<remove_tag tag=\"activity\" contains='android:name=\"LauncherShortcuts' />"
        "<remove_tag tag=\"activity-alias\" contains='android:name=\"CreateShortcuts' />"
        "<set_attribute_value tag='receiver android:name=\".BootUpReceiver\"' "
        "attribute=\"android:enabled\" value=\"true\" />"
        "</modify_manifest>"))
        << error;
    std::string m = get("AndroidManifest.xml");
    EXPECT_EQ(m.find("WRITE_EXTERNAL_STORAGE"), std::string::npos);
    EXPECT_EQ(m.find("INTERNET"), std::string::npos);
    size_t camera = m.find("android.permission.CAMERA");
    ASSERT_NE(camera, std::string::npos);
    EXPECT_EQ(m.find("android.permission.CAMERA", camera + 1), std::string::npos) << "added twice";
    EXPECT_LT(camera, m.find("<application")) << "permissions go before the application";
    EXPECT_NE(m.find("android:name=\"com.android.vending.BILLING\""), std::string::npos);
    EXPECT_EQ(m.find("pathPattern"), std::string::npos);
    EXPECT_NE(m.find("android.intent.action.MAIN"), std::string::npos);
    EXPECT_EQ(m.find("LauncherShortcuts"), std::string::npos);
    EXPECT_EQ(m.find("CreateShortcuts"), std::string::npos);
    EXPECT_NE(m.find("android:enabled=\"true\" android:name=\".BootUpReceiver\""), std::string::npos) << m;
    EXPECT_EQ(m.find("versionCode"), std::string::npos) << "apktool.yml holds the version";
    std::string yml = get("apktool.yml");
    EXPECT_NE(yml.find("  versionCode: '12'\n"), std::string::npos) << yml;
    EXPECT_NE(yml.find("  versionName: '1.2'\n"), std::string::npos) << yml;

    // A version code with a dot is refused: only a whole number of up to 9 digits passes.
    EXPECT_FALSE(apply("<modify_manifest><set_attribute_value tag=\"manifest\" "
                       "attribute=\"android:versionCode\" value=\"1.5\" /></modify_manifest>"));
    EXPECT_EQ(error, "Version code \"1.5\" is not a whole number (up to 9 digits) (line 1)");
}

// The new package lies inside the old one's code folder, so the move has to carry Basic.smali and
// the sub folder into a child of their own folder.
TEST_F(ApkweldEdits, ChangePackageRenamesManifestAndCode) {
    ASSERT_TRUE(apply("<change_package old=\"com.nuv.basic\" new=\"com.nuv.basic.snake\" />")) << error;
    std::string m = get("AndroidManifest.xml");
    EXPECT_NE(m.find("package=\"com.nuv.basic.snake\""), std::string::npos);
    EXPECT_NE(m.find("android:authorities=\"com.nuv.basic.snake.files\""), std::string::npos);
    // A relative class name such as ".Basic" stays as written.
    EXPECT_NE(m.find("android:name=\".Basic\""), std::string::npos);
    std::string code = get("smali/com/nuv/basic/snake/Basic.smali");
    EXPECT_NE(code.find(".class public Lcom/nuv/basic/snake/Basic;"), std::string::npos) << code;
    EXPECT_NE(code.find("\"com.nuv.basic.snake\""), std::string::npos);
    // The string "com.nuv.basicx" only starts with the old name, so it must not be renamed.
    EXPECT_NE(code.find("\"com.nuv.basicx\""), std::string::npos) << "another name stays";
    EXPECT_NE(code.find("Lcom/nuv/basic/snake/sub/Helper;"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "smali/com/nuv/basic/snake/sub/Helper.smali"));

    // After the first rename the tree's package is the new one, so a second change naming the old
    // package fails.
    EXPECT_FALSE(apply("<change_package old=\"com.nuv.basic\" new=\"com.other\" />"));
    EXPECT_EQ(error, "The base APK's package is com.nuv.basic.snake, not com.nuv.basic (line 1)");
}

// Parent steps, absolute paths, backslash steps and drive paths are all refused with "leaves the
// package", and the file outside root is untouched.
TEST_F(ApkweldEdits, TargetPathsStayInsideThePackage) {
    // Writes one level above root, in the temp folder, and the test removes it again at the end.
    put("../outside.txt", "x");
    for (const char *body : {"<delete_folder source=\"../\" />", "<delete_file source=\"/etc/passwd\" />",
                             "<delete_file source=\"assets\\..\\..\\outside.txt\" />",
                             "<delete_file source=\"C:\\Windows\\x\" />"}) {
        EXPECT_FALSE(apply(body)) << body;
        EXPECT_NE(error.find("leaves the package"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::exists(root / "../outside.txt"));
    fs::remove(root / "../outside.txt");
}

TEST_F(ApkweldEdits, IconIsMadeAtEveryDensity) {
    Image red;
    red.width = 30;
    red.height = 20;
    // Every byte is 255, so every pixel is opaque. The image is 30×20, wider than high.
    red.rgba.assign(30 * 20 * 4, 255);
    for (auto [folder, size] : {std::pair{"mipmap-mdpi-v4", 48}, {"mipmap-xxxhdpi-v4", 192}}) {
        Image old;
        old.width = old.height = size;
        old.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
        put(std::string("res/") + folder + "/ic_launcher.png", encodePng(old));
    }
    // The hdpi icon cannot be decoded, so its 72-pixel size must come from the density and not
    // from the file. The .webp is replaced by a .png.
    put("res/mipmap-hdpi-v4/ic_launcher.webp", "not decodable here");
    put("icon.png", encodePng(red));
    ASSERT_TRUE(setAppIcon(root, root / "icon.png", error)) << error;
    for (auto [file, size] : {std::pair{"res/mipmap-mdpi-v4/ic_launcher.png", 48},
                              {"res/mipmap-xxxhdpi-v4/ic_launcher.png", 192},
                              {"res/mipmap-hdpi-v4/ic_launcher.png", 72}}) {
        Image got;
        ASSERT_TRUE(decodeImage(get(file), got)) << file;
        EXPECT_EQ(got.width, size);
        EXPECT_EQ(got.height, size);
        // Wider than high: centred, with transparent bands above and below.
        EXPECT_EQ(got.rgba[3], 0) << file;
        // This is the alpha byte of the centre pixel. For size 48 it sits at (24*48+24)*4+3 =
        // 4707, and being opaque it shows the picture is centred.
        EXPECT_EQ(got.rgba[(static_cast<size_t>(size / 2) * size + size / 2) * 4 + 3], 255) << file;
    }
    EXPECT_FALSE(fs::exists(root / "res/mipmap-hdpi-v4/ic_launcher.webp"));

    put("bad.png", "GIF89a but not really");
    EXPECT_FALSE(setAppIcon(root, root / "bad.png", error));
    // Content that is not an image is refused, and the message names the file.
    EXPECT_EQ(error, "The icon cannot be read: " + displayPath(root / "bad.png"));
}

TEST_F(ApkweldEdits, DrawablesTakeTheirTypeFromTheContent) {
    Image px;
    px.width = px.height = 2;
    // 16 bytes = 2×2 pixels × 4 channels.
    px.rgba.assign(16, 200);
    std::string png = encodePng(px);
    struct Case {
        std::string content, target, written;
    } cases[] = {
        {"", "res/drawable/splash.", "res/drawable/splash.png"},
        {"\xFF\xD8\xFF\xE0 jpeg body", "res/drawable/splash.peg", "res/drawable/splash.jpg"},
        {png, "res/drawable/splash.jpg", "res/drawable/splash.png"},
    };
    for (const auto &c : cases) {
        put("source.bin", c.content);
        fs::path written;
        ASSERT_TRUE(copyDrawable(root / "source.bin", root / c.target, written, error)) << error;
        EXPECT_EQ(written, root / c.written);
        Image got;
        if (c.content.empty()) {
            ASSERT_TRUE(decodeImage(get(c.written), got));
            EXPECT_EQ(got.width, 1);
            EXPECT_EQ(got.rgba[3], 0) << "no splash: a transparent pixel";
        } else {
            EXPECT_EQ(get(c.written), c.content);
        }
        // Removing the file written by each case keeps the next case from finding an earlier file.
        fs::remove(written);
    }
    put("source.bin", "this is text, not a picture");
    fs::path written;
    EXPECT_FALSE(copyDrawable(root / "source.bin", root / "res/drawable/splash.png", written, error));
    EXPECT_EQ(error, "The picture cannot be read: " + displayPath(root / "source.bin"));
}

} // namespace

namespace {

// A script written under Wine names drive paths; natively they are found
// through the prefix's drive links.
TEST(ApkweldPaths, WineDrivePathsGoThroughThePrefix) {
    // The prefix folder name includes the process id. Its dosdevices folder links c: to drive_c
    // the way Wine prefixes do.
    const fs::path prefix = fs::temp_directory_path() / ("apkweld_wine_" + std::to_string(::getpid()));
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / "drive_c/users/me");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    // WINEPREFIX is saved and restored. Only EXPECTs come before the restore, so it runs even when
    // a check fails.
    const char *old = std::getenv("WINEPREFIX");
    std::string saved = old ? old : "";
    ::setenv("WINEPREFIX", prefix.c_str(), 1);
    // The C: drive path with backslashes maps through dosdevices/c:, and the relative source is
    // appended with forward slashes.
    EXPECT_EQ(resolveSource("C:\\users\\me\\", "nuv-basic/source/a.bas"),
              prefix / "dosdevices/c:/users/me/nuv-basic/source/a.bas");
    // There is no d: link in the prefix, so the path keeps its drive and only the slashes change.
    EXPECT_EQ(scriptPath("D:\\x"), fs::path("D:/x")) << "a drive the prefix lacks stays as written";
    // A native path passes through unchanged.
    EXPECT_EQ(scriptPath("/home/me/x"), fs::path("/home/me/x"));
    if (old)
        ::setenv("WINEPREFIX", saved.c_str(), 1);
    else
        ::unsetenv("WINEPREFIX");
    fs::remove_all(prefix);
}

} // namespace
