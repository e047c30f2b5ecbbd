// apkweld end to end, with Debian's apktool: projects written by the
// wizard's script writer are built on the test base APK and the APKs are
// looked into with apksigner, zipalign and aapt (the build itself runs none
// of them). Each full build takes several seconds, so the projects are few
// and each checks a lot.
#include "apkweld_e2e_support.h"

#include "crypto/encrypt.h"
#include "image/images.h"

#include <algorithm>
#include <cctype>
#include <regex>

using namespace apkweld_e2e;
using tansy::Project;
using tansy::ProjectApp;
using tansy::ProjectConsole;

namespace {

// The permissions the manifest declares (badging adds implied ones).
std::vector<std::string> permissionsOf(const std::string &manifest) {
    std::vector<std::string> out;
    // This matches only tags where android:name comes straight after the tag name in double
    // quotes, and group 1 captures the permission name. Tags written any other way are not
    // collected.
    std::regex re("<uses-permission android:name=\"([^\"]*)\"");
    for (std::sregex_iterator it(manifest.begin(), manifest.end(), re), end; it != end; ++it)
        out.push_back((*it)[1]);
    // Sorting makes the comparison with the expected lists, which are written in alphabetical
    // order, independent of the order in the manifest.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the raw aapt badging text. Callers search it for the package line (name, versionCode,
// versionName), the application label and the launchable activity.
std::string badging(const fs::path &apk) { return tool("aapt", {"dump", "badging", apk.string()}); }

// apksigner verify passes with the v2 scheme, and the signer's name.
std::string verifiedSigner(const fs::path &apk) {
    // rc starts at -1, a nonzero value, so the check below fails unless tool stores an exit code
    // of 0.
    int rc = -1;
    std::string out = tool("apksigner", {"verify", "-v", "--print-certs", apk.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    // All three schemes must be reported true. EXPECT rather than ASSERT lets the helper still
    // return the signer, so the caller's name check also runs.
    EXPECT_NE(out.find("Verified using v1 scheme (JAR signing): true"), std::string::npos) << out;
    EXPECT_NE(out.find("Verified using v2 scheme (APK Signature Scheme v2): true"), std::string::npos);
    EXPECT_NE(out.find("Verified using v3 scheme (APK Signature Scheme v3): true"), std::string::npos);
    std::smatch m;
    // Captures the first signer's DN up to the end of its line. If apksigner printed no such line,
    // the empty result makes any caller comparing against a DN fail.
    std::regex re("Signer #1 certificate DN: ([^\n]*)");
    return std::regex_search(out, m, re) ? m[1].str() : std::string();
}

// A successful run prints exactly two lines. Because these ASSERTs are fatal only inside this
// helper, a failure returns from expectSuccess and the calling test goes on.
void expectSuccess(const ToolRun &run, const std::string &apkName) {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.lines.size(), 2u) << run.output;
    // rfind with start position 0 can only match at the front, so this is a prefix test on the
    // first line.
    EXPECT_EQ(run.lines[0].rfind("apkweld ", 0), 0u);
    EXPECT_EQ(run.lines[1], apkName + " correctly produced");
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Builds a project with the splash turned off and an empty tools folder, then checks the default
// key that the build must create, the signature, the badging, and the decoded manifest, assets and
// resources in a single run.
TEST(ApkweldEndToEnd, PlainProject) {
    Sandbox box;
    // The CRLF line ending and the ampersand are compared byte for byte against the asset later,
    // so an unencrypted source must be copied unchanged.
    box.put("nuv-basic/source/tj.bas", "PRINT \"Tom & Jerry\"\r\n");
    box.put("nuv-basic/data/pic.png", "not looked at");
    Project p = newProject("Tom & Jerry", "TomJerry", "com.nuv.tomjerry", "nuv-basic/source/tj.bas");
    // The entry carries a leading 0 in front of its path. The file still has to appear under
    // assets/TomJerry/data below.
    p.projectFiles = std::vector<std::string>{"0nuv-basic/data/pic.png"};
    // With the splash display off, the decoded splash.png is expected to be one pixel wide.
    p.app.setValue(ProjectApp::splashDisplay, 0);
    const std::string script = box.writeScript(p);

    // A tools folder without the default certificate and key: made once.
    const fs::path tools = box.root / "tools";
    // The tools folder is created empty and passed through APKWELD_TOOLS_FOLDER, so the build
    // itself has to write key.pk8 and cert.x509.pem into it.
    fs::create_directories(tools);
    ToolRun run = runApkweld(script, {{"APKWELD_TOOLS_FOLDER", tools.string()}});
    expectSuccess(run, "TomJerry.apk");
    const fs::path apk = box.home / "TomJerry.apk";
    // After a successful build, no working folder may be left in the sandbox.
    EXPECT_TRUE(box.workFolders().empty()) << "a successful build cleans up";

    EXPECT_EQ(verifiedSigner(apk), "CN=Tansy APK") << "the default certificate";
    ASSERT_TRUE(fs::exists(tools / "key.pk8"));
    // The generated private key must not be readable by others: the others_read bit has to be
    // clear.
    EXPECT_EQ(fs::status(tools / "key.pk8").permissions() & fs::perms::others_read, fs::perms::none);
    // No key.pk8.part may be left beside the finished key.
    EXPECT_FALSE(fs::exists(tools / "key.pk8.part"));
    const std::string certs = tool("apksigner", {"verify", "--print-certs", apk.string()});
    // openssl prints the certificate fingerprint as colon-separated uppercase hex after '='. The
    // loop keeps only the hex digits, lowercased: "AB:0C" becomes "ab0c". This proves the APK was
    // signed with the certificate in the tools folder.
    const std::string fingerprint = tool("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in",
                                                     (tools / "cert.x509.pem").string()});
    std::string hex;
    for (char c : fingerprint.substr(fingerprint.find('=') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::tolower(c));
    EXPECT_TRUE(has(certs, "certificate SHA-256 digest: " + hex)) << certs << fingerprint;
    const std::string b = badging(apk);
    // Version code 1 and name 0.1 are the defaults, because this project sets neither.
    EXPECT_TRUE(has(b, "package: name='com.nuv.tomjerry' versionCode='1' versionName='0.1'")) << b;
    EXPECT_TRUE(has(b, "application-label:'Tom & Jerry'")) << b;
    // The launch activity must now live under the project's package, not the base one.
    EXPECT_TRUE(has(b, "launchable-activity: name='com.nuv.tomjerry.Basic'")) << b;

    const fs::path tree = box.root / "decoded";
    decode(apk, tree);
    const std::string manifest = readText(tree / "AndroidManifest.xml");
    // Only the base's storage permission remains, so the shown code adds no permission when no
    // setting asks for one.
    EXPECT_EQ(permissionsOf(manifest), std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE"});
    // The file-opening filter and both shortcut entries of the base must be gone from a plain
    // build too.
    EXPECT_FALSE(has(manifest, "pathPattern")) << manifest;
    EXPECT_FALSE(has(manifest, "LauncherShortcuts"));
    EXPECT_FALSE(has(manifest, "CreateShortcuts"));
    EXPECT_TRUE(has(manifest, "android.intent.action.MAIN"));
    EXPECT_TRUE(has(manifest, "android:enabled=\"false\" android:exported=\"true\" android:name=\".BootUpReceiver\""))
        << "untouched without advanced settings";
    // Sources and data land under assets/<app_path>, where app_path is the second argument of
    // newProject ("TomJerry"), not the display name.
    EXPECT_EQ(readText(tree / "assets/TomJerry/source/tj.bas"), "PRINT \"Tom & Jerry\"\r\n");
    // The data file's content is not a real PNG, yet it is copied unchanged, so data files are
    // never decoded.
    EXPECT_EQ(readText(tree / "assets/TomJerry/data/pic.png"), "not looked at");
    EXPECT_TRUE(fs::exists(tree / "smali/com/nuv/tomjerry/Basic.smali"));
    // The old package's code folder must not survive the rename.
    EXPECT_FALSE(fs::exists(tree / "smali/com/nuv/basic"));
    const std::string strings = readText(tree / "res/values/strings.xml");
    // The ampersand reaches strings.xml as an XML entity, which is how apktool decodes the label
    // set at build time.
    EXPECT_TRUE(has(strings, "<string name=\"app_name\">Tom &amp; Jerry</string>")) << strings;
    EXPECT_TRUE(has(strings, "<string name=\"my_program\">tj.bas</string>"));
    EXPECT_TRUE(has(strings, "<string name=\"app_path\">TomJerry</string>"));
    const std::string bools = readText(tree / "res/values/bools.xml");
    EXPECT_TRUE(has(bools, "<bool name=\"is_apk\">true</bool>")) << bools;
    EXPECT_TRUE(has(bools, "<bool name=\"apk_programs_encrypted\">false</bool>"));
    // No splash: a blank stand-in keeps the resource the code refers to.
    apkweld::Image splash;
    ASSERT_TRUE(apkweld::decodeImage(readText(tree / "res/drawable/splash.png"), splash));
    EXPECT_EQ(splash.width, 1);
    const std::string settings = readText(tree / "res/xml/settings.xml");
    // The build may write the two attributes in either order, so both orders are accepted.
    EXPECT_TRUE(has(settings, "android:key=\"console_menu\" android:defaultValue=\"false\"") ||
                has(settings, "android:defaultValue=\"false\" android:key=\"console_menu\""))
        << settings;
}

// Turns on every app and console setting at once, so a single long build covers permissions, icon
// sizes, encryption, arrays, colours, integers and preference defaults.
TEST(ApkweldEndToEnd, ProjectWithEverySetting) {
    Sandbox box;
    box.put("nuv-basic/source/game.bas", "INCLUDE lib.bas\r\nPRINT 1\r\n");
    box.put("nuv-basic/source/lib.bas", "FN.DEF f()\r\n");
    box.put("nuv-basic/data/levels/one.txt", "level 1");
    box.put("nuv-basic/databases/scores.db", "db");
    apkweld::Image icon; // wider than high, red
    icon.width = 300;
    icon.height = 200;
    icon.rgba.assign(300 * 200 * 4, 0);
    // In each 4-byte RGBA pixel, bytes 0 and 3 become 255 and bytes 1 and 2 stay 0. That gives
    // 300×200×4 = 240000 bytes in all.
    for (size_t i = 0; i < icon.rgba.size(); i += 4) icon.rgba[i] = icon.rgba[i + 3] = 255;
    box.put("art/icon.png", apkweld::encodePng(icon));
    // The same 300-wide picture serves as the splash. Later it must keep its width, which shows
    // the splash is not resized the way the icon is.
    box.put("art/splash.png", apkweld::encodePng(icon));

    Project p = newProject("Libby's Game", "Snake", "com.example.libby", "nuv-basic/source/game.bas");
    // These entries carry a leading 1. All three must appear, in this order, in the
    // load_file_names array checked further down.
    p.projectFiles = std::vector<std::string>{"1nuv-basic/source/lib.bas", "1nuv-basic/data/levels/one.txt",
                                              "1nuv-basic/databases/scores.db"};
    p.app.setText(ProjectApp::iconPath, (box.home / "art/icon.png").string());
    p.app.setText(ProjectApp::splashImage, (box.home / "art/splash.png").string());
    p.app.setText(ProjectApp::versionName, "1.2");
    p.app.setText(ProjectApp::versionCode, "12");
    // Six hex digits without alpha are expected to come out as the opaque colour #ff00ff00.
    p.app.setText(ProjectApp::splashColor, "00FF00");
    p.app.setText(ProjectApp::loadingMessage, "Loading \"levels\"...");
    // A lone "@" would read as a resource reference to aapt, so strings.xml must hold it escaped
    // as \@.
    p.app.setText(ProjectApp::progressMarker, "@");
    p.app.setValue(ProjectApp::advancedSettings, 1);
    p.app.setValue(ProjectApp::encryptSources, 1);
    p.app.setValue(ProjectApp::autoStart, 1);
    p.app.setValue(ProjectApp::hardwareAcceleration, 1);
    p.app.setValue(ProjectApp::showLoadingMessage, 1);
    p.app.setValue(ProjectApp::createDataDir, 1);
    p.app.setValue(ProjectApp::splashTime, 2500);
    p.app.setValue(ProjectApp::permission(8), 1); // camera
    // The console values map to the preference defaults checked at the end: font size 3 gives
    // "Large", typeface 2 gives "SS", orientation 3 gives "2", lined 0 gives "false". The font
    // colour appears in integers.xml with its hex digits uppercased.
    p.console.setValue(ProjectConsole::fontSize, 3);
    p.console.setValue(ProjectConsole::fontTypeface, 2);
    p.console.setValue(ProjectConsole::screenOrientation, 3);
    p.console.setValue(ProjectConsole::linedConsole, 0);
    p.console.setText(ProjectConsole::fontColor, "0xff112233");
    const std::string script = box.writeScript(p);

    ToolRun run = runApkweld(script);
    // The APK takes its name from the app name with the space and apostrophe dropped, not from the
    // app path "Snake".
    expectSuccess(run, "LibbysGame.apk");
    const fs::path apk = box.home / "LibbysGame.apk";
    // The signer name is not compared here. The call only runs the three scheme checks.
    verifiedSigner(apk);
    const std::string b = badging(apk);
    EXPECT_TRUE(has(b, "package: name='com.example.libby' versionCode='12' versionName='1.2'")) << b;
    EXPECT_TRUE(has(b, "application-label:'Libby's Game'")) << b;

    const fs::path tree = box.root / "decoded";
    decode(apk, tree);
    const std::string manifest = readText(tree / "AndroidManifest.xml");
    // Auto start brings RECEIVE_BOOT_COMPLETED, permission 8 brings CAMERA, and the base's storage
    // permission is kept.
    EXPECT_EQ(permissionsOf(manifest), (std::vector<std::string>{"android.permission.CAMERA",
                                                          "android.permission.RECEIVE_BOOT_COMPLETED",
                                                          "android.permission.WRITE_EXTERNAL_STORAGE"}));
    // With advanced settings and auto start on, the boot receiver is switched on.
    EXPECT_TRUE(has(manifest, "android:enabled=\"true\" android:exported=\"true\" android:name=\".BootUpReceiver\""))
        << manifest;
    EXPECT_FALSE(has(manifest, "LauncherShortcuts"));
    // Icon at every density of the base, centred on transparency.
    for (auto [folder, size] : {std::pair{"mipmap-mdpi-v4", 48}, {"mipmap-hdpi-v4", 72},
                                {"mipmap-xhdpi-v4", 96}, {"mipmap-xxhdpi-v4", 144},
                                {"mipmap-xxxhdpi-v4", 192}}) {
        apkweld::Image got;
        ASSERT_TRUE(apkweld::decodeImage(readText(tree / "res" / folder / "ic_launcher.png"), got))
            << folder;
        EXPECT_EQ(got.width, size);
        // This is the byte offset of the centre pixel's first channel. For size 48 it is
        // (24*48+24)*4 = 4704. The source set that channel to 255, so it must be 255 here.
        size_t centre = (static_cast<size_t>(size / 2) * size + size / 2) * 4;
        EXPECT_EQ(got.rgba[centre], 255) << folder;
        // Byte 3 is the alpha of the top-left pixel. A wider-than-high source leaves a transparent
        // band there.
        EXPECT_EQ(got.rgba[3], 0) << folder;
    }
    apkweld::Image splash;
    ASSERT_TRUE(apkweld::decodeImage(readText(tree / "res/drawable/splash.png"), splash))
        << "a PNG named .png whatever the script called it";
    // The splash keeps the source's 300 pixel width.
    EXPECT_EQ(splash.width, 300);
    // Sources are encrypted with the package name; data files are not.
    for (auto [asset, plain] : {std::pair{"assets/Snake/source/game.bas", "INCLUDE lib.bas\r\nPRINT 1\r\n"},
                                {"assets/Snake/source/lib.bas", "FN.DEF f()\r\n"}}) {
        std::string sealed = readText(tree / asset);
        // The file is a 16-byte IV followed by the ciphertext, so anything no longer than 16 bytes
        // holds no body at all.
        ASSERT_GT(sealed.size(), 16u) << asset;
        apkweld::writeFile(box.root / "body.bin", sealed.substr(16));
        // The key comes from the package name through passwordKey. Decrypting with the standalone
        // openssl tool checks that the format is plain AES-128-CBC.
        apkweld::AesKey key = apkweld::passwordKey("com.example.libby");
        auto hex = [](const std::string &s) {
            std::string h;
            // Turns each byte into two lowercase hex digits, high nibble first: byte 0x3A gives
            // "3a". This is the form openssl expects for -K and -iv.
            for (unsigned char c : s) h += "0123456789abcdef"[c >> 4], h += "0123456789abcdef"[c & 15];
            return h;
        };
        // openssl strips the standard block padding by default, so the output must equal the
        // original source exactly.
        EXPECT_EQ(tool("openssl", {"enc", "-d", "-aes-128-cbc", "-K",
                                   hex(std::string(key.begin(), key.end())), "-iv",
                                   hex(sealed.substr(0, 16)), "-in", (box.root / "body.bin").string()}),
                  plain)
            << asset;
    }
    // Data and database files are stored as written, without encryption.
    EXPECT_EQ(readText(tree / "assets/Snake/data/levels/one.txt"), "level 1");
    EXPECT_EQ(readText(tree / "assets/Snake/databases/scores.db"), "db");

    const std::string strings = readText(tree / "res/values/strings.xml");
    // A label containing an apostrophe is expected as a whole string wrapped in double quotes.
    EXPECT_TRUE(has(strings, "<string name=\"app_name\">\"Libby's Game\"</string>")) << strings;
    EXPECT_TRUE(has(strings, "<string name=\"app_path\">Snake</string>"));
    EXPECT_TRUE(has(strings, "<string name=\"progress_marker\">\\@</string>")) << strings;
    const std::string bools = readText(tree / "res/values/bools.xml");
    // The data folder is requested, the database folder is not, sources are encrypted, and the
    // splash is shown.
    for (auto [name, value] : {std::pair{"apk_create_data_dir", "true"}, {"apk_create_database_dir", "false"},
                               {"apk_programs_encrypted", "true"}, {"splash_display", "true"}})
        EXPECT_TRUE(has(bools, std::string("<bool name=\"") + name + "\">" + value + "</bool>"))
            << name << "\n" << bools;
    const std::string arrays = readText(tree / "res/values/arrays.xml");
    // The items must keep the project-file order and the exact newline plus eight-space layout.
    // Paths are written relative to the data folder, so lib.bas appears as ../source/lib.bas, and
    // the databases entry appears as just scores.db.
    EXPECT_TRUE(has(arrays, "<item>../source/lib.bas</item>\n        <item>levels/one.txt</item>\n"
                            "        <item>scores.db</item>"))
        << arrays;
    // Double quotes inside an array item are expected as \" in the file.
    EXPECT_TRUE(has(arrays, "<item>Loading \\\"levels\\\"...</item>")) << arrays;
    EXPECT_TRUE(has(readText(tree / "res/values/colors.xml"), "<color name=\"splash_color\">#ff00ff00</color>"));
    const std::string integers = readText(tree / "res/values/integers.xml");
    EXPECT_TRUE(has(integers, "<integer name=\"color2\">0xFF112233</integer>")) << integers;
    EXPECT_TRUE(has(integers, "<integer name=\"splash_time\">2500</integer>"));
    const std::string settings = readText(tree / "res/xml/settings.xml");
    for (auto [key, value] : {std::pair{"lined_console", "false"}, {"font_pref", "Large"},
                              {"csf_pref", "SS"}, {"so_pref", "2"}, {"gr_accel", "true"},
                              {"console_menu", "false"}, {"es_pref", "WBL"}}) {
        // Either attribute order is accepted. [^>]* keeps the match inside a single tag. The keys
        // and values contain no regex metacharacters, so they can be pasted into the pattern
        // directly.
        std::regex re(std::string("android:key=\"") + key + "\"[^>]*android:defaultValue=\"" +
                      value + "\"|android:defaultValue=\"" + value + "\"[^>]*android:key=\"" +
                      key + "\"");
        EXPECT_TRUE(std::regex_search(settings, re)) << key << "\n" << settings;
    }
}

// Signs with a keystore the test makes itself. A first run with the wrong password must fail
// cleanly, and a second run with the right one must succeed.
TEST(ApkweldEndToEnd, ProjectSignedWithAKeystore) {
    Sandbox box;
    box.put("nuv-basic/source/cafe.bas", "PRINT 2\r\n");
    // The build run writes the default splash picture here.
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    const fs::path keystore = box.home / "my keys.jks";
    int rc = -1;
    // The password contains $ and #, so any shell-style handling of it on the way to signing would
    // break the good run.
    std::string out = tool("keytool", {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048",
                                       "-keystore", keystore.string(), "-alias", "me", "-storepass",
                                       "s3cret_$#", "-keypass", "s3cret_$#", "-validity", "10000",
                                       "-dname", "CN=Keystore Owner, O=Tansy, C=CH"},
                           &rc);
    // Without a keystore, neither the failing run nor the successful run below means anything, so
    // the test stops here.
    ASSERT_EQ(rc, 0) << out;
    // The app name in the wizard's ANSI text: "Café Jeu".
    Project p = newProject("Caf\xE9 Jeu", "Cafe", "com.nuv.cafe", "nuv-basic/source/cafe.bas");
    p.app.setText(ProjectApp::keystorePath, keystore.string());
    p.app.setText(ProjectApp::keyAlias, "me");
    p.app.setText(ProjectApp::keystorePassword, "s3cret_$#");
    const std::string script = box.writeScript(p);
    // The password reaches the build only through APKWELD_KEYSTORE_PASSWORD and never through the
    // script.
    EXPECT_FALSE(has(readText(script), "s3cret")) << "the password stays out of the script";

    // A previous APK must survive the failed build with the wrong password.
    box.put("CafeJeu.apk", "previous");
    ToolRun bad = runApkweld(script, {{"APKWELD_KEYSTORE_PASSWORD", "wrong_one"}});
    ASSERT_EQ(bad.exitCode, 1) << bad.output;
    ASSERT_GE(bad.lines.size(), 3u);
    EXPECT_EQ(bad.lines[1], "Step failed: signing with the keystore " + keystore.string());
    EXPECT_EQ(bad.lines[2], "The keystore password is wrong. Type the password the keystore was "
                            "made with (capitals count) in the app's signing details, then "
                            "build again");
    // The earlier APK is untouched and no half-written .part file remains, so a failed signing
    // leaves the target as it was.
    EXPECT_EQ(readText(box.home / "CafeJeu.apk"), "previous");
    EXPECT_FALSE(fs::exists(box.home / "CafeJeu.apk.part"));
    // After a failure, exactly one working folder stays behind.
    ASSERT_EQ(box.workFolders().size(), 1u) << "the working folder is kept";

    // The same script is run again, and only the environment's password changes.
    ToolRun run = runApkweld(script, {{"APKWELD_KEYSTORE_PASSWORD", "s3cret_$#"}});
    expectSuccess(run, "CafeJeu.apk");
    const fs::path apk = box.home / "CafeJeu.apk";
    EXPECT_EQ(verifiedSigner(apk), "CN=Keystore Owner, O=Tansy, C=CH");
    const std::string b = badging(apk);
    // The label given in ANSI text must appear in the APK as the same name encoded in UTF-8.
    EXPECT_TRUE(has(b, "application-label:'Caf\xC3\xA9 Jeu'")) << b;
    EXPECT_TRUE(has(b, "package: name='com.nuv.cafe'")) << b;
}

// Runs with a PATH that holds only apktool and its helpers. Archive writing, alignment, signing
// and verification must therefore all happen without outside tools, and the real tools are used
// afterwards only to check the result.
TEST(ApkweldEndToEnd, BuildsWithNoZipalignApksignerOrOpensslOnThePath) {
    Sandbox box;
    box.put("nuv-basic/source/game.bas", "PRINT 3\r\n");
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    // A PATH with apktool and what it runs (Java, aapt, a few shell commands)
    // and nothing else.
    const fs::path bin = box.root / "bin";
    fs::create_directories(bin);
    // Each tool is a symlink to /usr/bin, and PATH will be set to this folder alone.
    for (const char *name : {"apktool", "java", "aapt", "aapt2", "bash", "sh", "expr", "dirname",
                             "basename", "mkdir", "ln", "ls"})
        fs::create_symlink(fs::path("/usr/bin") / name, bin / name);
    // Confirms that none of the tools the build must do without were linked in.
    for (const char *name : {"zipalign", "apksigner", "openssl", "keytool"})
        ASSERT_FALSE(fs::exists(bin / name)) << name;
    // The keystore is the test's, made before with keytool.
    const fs::path keystore = box.home / "store.p12";
    int rc = -1;
    // keytool runs here with the test's own PATH, before the restricted environment is used.
    std::string made = tool("keytool", {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048",
                                        "-storetype", "PKCS12", "-keystore", keystore.string(),
                                        "-alias", "me", "-storepass", "pass_word", "-keypass",
                                        "pass_word", "-validity", "10000", "-dname",
                                        "CN=Path Owner, O=Tansy"},
                            &rc);
    ASSERT_EQ(rc, 0) << made;
    const fs::path tools = box.root / "tools"; // no default key yet: made natively
    fs::create_directories(tools);
    const apkweld::ExtraEnvironment env{{"PATH", bin.string()},
                                        {"APKWELD_TOOLS_FOLDER", tools.string()},
                                        {"APKWELD_KEYSTORE_PASSWORD", "pass_word"}};

    Project p = newProject("Path Test", "PathTest", "com.nuv.pathtest", "nuv-basic/source/game.bas");
    // The output checked below must contain the step lines and summaries, not just the two-line
    // success message.
    ToolRun run = runApkweld(box.writeScript(p), env, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The output has more than two lines, so only the last one is checked, instead of calling
    // expectSuccess.
    EXPECT_EQ(run.lines.back(), "PathTest.apk correctly produced");
    // Each step and summary must stand on a line of its own.
    for (const char *step : {"-- writing the archive", "-- signing with the default certificate",
                             "-- verifying the signature",
                             "v1, v2 and v3 verified, signed by CN=Tansy APK"})
        EXPECT_TRUE(has(run.output, std::string("\n") + step + "\n")) << step << "\n" << run.output;
    // The counts vary with the base APK, so only the shape of the summary line is fixed.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\n[0-9]+ entries: [0-9]+ stored and "
                                                         "aligned, [0-9]+ deflated\n")))
        << run.output;
    EXPECT_TRUE(has(run.output, "\nv1 (SHA1), v2 and v3 (RSA 2048, SHA-256), certificate "
                                "CN=Tansy APK\n"));
    // Every echoed command (a line starting with "> ") must be an apktool call, so no other
    // outside program was run.
    for (const auto &line : run.lines) {
        if (line.rfind("> ", 0) == 0) {
            EXPECT_EQ(line.rfind("> apktool ", 0), 0u) << line;
        }
    }
    // With openssl absent from PATH, the build still made the default key in the tools folder.
    EXPECT_TRUE(fs::exists(tools / "key.pk8"));
    const fs::path apk = box.home / "PathTest.apk";
    EXPECT_EQ(verifiedSigner(apk), "CN=Tansy APK");
    // The system zipalign, run with the test's PATH, confirms the 4-byte alignment (with -p) that
    // the build did on its own.
    std::string aligned = tool("zipalign", {"-c", "-p", "-v", "4", apk.string()}, &rc);
    EXPECT_EQ(rc, 0) << aligned;

    // The second build uses the test's PKCS12 keystore. The password still comes from env.
    p.app.setText(ProjectApp::keystorePath, keystore.string());
    p.app.setText(ProjectApp::keyAlias, "me");
    run = runApkweld(box.writeScript(p), env);
    expectSuccess(run, "PathTest.apk");
    EXPECT_EQ(verifiedSigner(apk), "CN=Path Owner, O=Tansy");
    // After a successful keystore build, no working folder remains.
    EXPECT_TRUE(box.workFolders().empty());
}

} // namespace
