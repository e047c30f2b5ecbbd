// apkweld keystore test / create and apkweld manifest, run as the wizard runs
// them, judged by the real tools: keytool and openssl read what we create,
// apksigner and our own build sign with it, and keystores made by keytool
// (JKS, PKCS12) and by openssl pkcs12 -export (today's form and -legacy)
// pass the test. Every outcome has its exit code and its one line.
#include "apkweld_crypto_support.h"
#include "apkweld_e2e_support.h"

#include <regex>

using namespace apkweld_e2e;
using tansy::Project;
using tansy::ProjectApp;

namespace {

// The single password for every store made here. It contains characters other than letters and
// digits, so passing it through the environment and as whole arguments is exercised.
const std::string kPassword = "s3cret_$#";
// The only place apkweld takes a keystore password from. PasswordOnlyFromTheEnvironment shows that
// a password on the command line is not used.
const apkweld::ExtraEnvironment kPasswordEnv = {{"APKWELD_KEYSTORE_PASSWORD", kPassword}};

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// Runs "keystore test" with the password supplied only through the environment variable. Cases
// that expect exit code 5 pass a wrong password here in place of kPassword.
ToolRun keystoreTest(const fs::path &file, const std::string &alias,
                     const std::string &password = kPassword) {
    return runApkweldWith({"keystore", "test", file.string(), "--alias", alias},
                          {{"APKWELD_KEYSTORE_PASSWORD", password}});
}

// The extra options are appended after --dname, for example {"--key", "ec-p256"} or
// {"--validity-days", "400"}.
ToolRun keystoreCreate(const fs::path &file, const std::string &alias, const std::string &dname,
                       const std::vector<std::string> &extra = {}) {
    std::vector<std::string> args = {"keystore", "create", file.string(), "--alias", alias,
                                     "--dname", dname};
    args.insert(args.end(), extra.begin(), extra.end());
    return runApkweldWith(args, kPasswordEnv);
}

// Fails when the tool exits nonzero. An ASSERT inside a void helper returns only from the helper,
// so the caller goes on after a failure.
void mustRun(const std::string &program, const std::vector<std::string> &args) {
    int rc = -1;
    const std::string out = tool(program, args, &rc);
    ASSERT_EQ(rc, 0) << program << ": " << out;
}

// Keystores of the other tools, made once: each keytool run starts a JVM.
struct ForeignStores {
    // Owns the temporary folder that holds every store below, together with the key and
    // certificate files made by openssl.
    apkweld_crypto_test::TempFolder dir;
    fs::path jks, p12, opensslP12, opensslLegacy, opensslUnnamed, withTrusted, jceks, keyPassword;
    // Builds each store with keytool or openssl in turn. Any command that fails is reported inside
    // the test that first calls foreign().
    ForeignStores() {
        const fs::path d = dir.path;
        jks = d / "keytool.jks";
        p12 = d / "keytool.p12";
        opensslP12 = d / "openssl.p12";
        opensslLegacy = d / "openssl-legacy.p12";
        opensslUnnamed = d / "openssl-unnamed.p12";
        withTrusted = d / "trusted.p12";
        jceks = d / "store.jceks";
        keyPassword = d / "keypassword.jks";
        // Makes a 2048-bit RSA pair valid for 30 days under the given alias, with both the store
        // password and the key password set to kPassword.
        auto genkey = [&](const fs::path &f, const std::string &type, const std::string &alias) {
            mustRun("keytool", {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048", "-validity",
                                "30", "-dname", "CN=Foreign Owner, O=Tansy, C=CH", "-alias", alias,
                                "-keystore", f.string(), "-storetype", type, "-storepass",
                                kPassword, "-keypass", kPassword});
        };
        genkey(jks, "JKS", "mykey");
        genkey(p12, "PKCS12", "mykey");
        genkey(jceks, "JCEKS", "mykey");
        // Older tools let a JKS key have a password of its own.
        genkey(keyPassword, "JKS", "mykey");
        // Changes only the key's password, to other_one. The store still opens with kPassword but
        // the key does not, which is the exit-5 "password of its own" case.
        mustRun("keytool", {"-keypasswd", "-keystore", keyPassword.string(), "-storepass",
                            kPassword, "-alias", "mykey", "-keypass", kPassword, "-new",
                            "other_one"});
        // A PKCS12 with a key and a certificate alone (keytool -importcert).
        genkey(withTrusted, "PKCS12", "mykey");
        // A self-signed certificate with an unencrypted key (-nodes). It is imported into
        // withTrusted and packed by every openssl export below.
        mustRun("openssl", {"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "30",
                            "-subj", "/CN=Ann Example", "-keyout", (d / "ann.key").string(),
                            "-out", (d / "ann.crt").string()});
        // Adds the certificate without its key under the alias partner. withTrusted then holds one
        // key entry and one certificate entry, giving the alias list "mykey, partner" and the
        // exit-7 case.
        mustRun("keytool", {"-importcert", "-noprompt", "-alias", "partner", "-file",
                            (d / "ann.crt").string(), "-keystore", withTrusted.string(),
                            "-storetype", "PKCS12", "-storepass", kPassword});
        // Packs ann.key and ann.crt into a PKCS12 file. The extra options are appended, so -name
        // sets the entry's friendly name.
        auto exportP12 = [&](const fs::path &f, std::vector<std::string> extra) {
            std::vector<std::string> args = {"pkcs12", "-export", "-inkey",
                                             (d / "ann.key").string(), "-in",
                                             (d / "ann.crt").string(), "-passout",
                                             "pass:" + kPassword, "-out", f.string()};
            args.insert(args.end(), extra.begin(), extra.end());
            mustRun("openssl", args);
        };
        // Made in openssl's current default form.
        exportP12(opensslP12, {"-name", "ann"});
        // Made in openssl's older (-legacy) encryption form.
        exportP12(opensslLegacy, {"-name", "ann", "-legacy"});
        // Made without -name, so the entry has no friendly name; the test case addresses it as
        // "1".
        exportP12(opensslUnnamed, {});
    }
};

// Built on the first call and shared by every later test in the process, so the keytool runs
// happen only once.
const ForeignStores &foreign() {
    static const ForeignStores *stores = new ForeignStores;
    return *stores;
}

} // namespace

TEST(ApkweldKeystoreCommand, TestsKeystoresOfEveryKindWithOneExitCodePerOutcome) {
    const ForeignStores &s = foreign();
    Sandbox box;
    const fs::path text = box.home / "notes.txt";
    box.put("notes.txt", "not a keystore");
    const fs::path folder = box.home;
    struct Case {
        const char *what;
        fs::path file;
        std::string alias, password;
        int exitCode;
        std::string line; // a regular expression for the whole line
    };
    // Exit codes by outcome: 0 the key opens, 3 no such file, 4 not a readable keystore, 5 wrong
    // password, 6 no such alias, 7 a certificate without a key.
    const std::vector<Case> cases = {
        {"keytool JKS", s.jks, "mykey", kPassword, 0,
         "The key mykey opens with this password: CN=Foreign Owner, O=Tansy, C=CH"},
        {"keytool PKCS12", s.p12, "mykey", kPassword, 0, "The key mykey opens .*"},
        {"alias in other capitals, as keytool", s.p12, "MyKey", kPassword, 0, "The key MyKey .*"},
        {"openssl PKCS12 of today", s.opensslP12, "ann", kPassword, 0,
         "The key ann opens with this password: CN=Ann Example"},
        {"openssl -legacy", s.opensslLegacy, "ann", kPassword, 0, "The key ann opens .*"},
        {"openssl without a name: its number, as keytool", s.opensslUnnamed, "1", kPassword, 0,
         "The key 1 opens .*"},
        {"wrong password, JKS", s.jks, "mykey", "wrong_one", 5,
         "The password does not open the keystore .*keytool\\.jks"},
        {"wrong password, PKCS12", s.p12, "mykey", "Secret_1", 5,
         "The password does not open the keystore .*keytool\\.p12"},
        {"wrong password, openssl -legacy", s.opensslLegacy, "ann", "wrong_one", 5,
         "The password does not open .*"},
        {"the key's own password differs from the store's", s.keyPassword, "mykey", kPassword, 5,
         "The keystore .*keypassword\\.jks opens, but the key mykey has a password of its "
         "own, which differs from the keystore's"},
        {"no such alias: the aliases listed", s.withTrusted, "other", kPassword, 6,
         "There is no key other in .*trusted\\.p12; its aliases: mykey, partner"},
        {"no such alias in a JKS", s.jks, "other", kPassword, 6,
         "There is no key other in .*; its aliases: mykey"},
        {"a certificate without its key", s.withTrusted, "partner", kPassword, 7,
         "The alias partner of .*trusted\\.p12 is a certificate without a private key: it "
         "cannot sign"},
        {"no such file", box.home / "gone.jks", "mykey", kPassword, 3, "No such file: .*gone\\.jks"},
        {"a text file", text, "mykey", kPassword, 4,
         "Not a keystore apkweld can read \\(neither JKS nor PKCS12\\): .*notes\\.txt"},
        {"a folder", folder, "mykey", kPassword, 4, "The file cannot be read: .*"},
        {"JCEKS", s.jceks, "mykey", kPassword, 4, "Not a keystore apkweld can read \\(a JCEKS.*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The content is recorded beforehand so the test can check that "keystore test" never
        // writes. A missing file or a folder records "" and is not checked.
        const std::string before = fs::is_regular_file(c.file) ? readText(c.file) : "";
        const ToolRun run = keystoreTest(c.file, c.alias, c.password);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // Each outcome is exactly one line of output.
        ASSERT_EQ(run.lines.size(), 1u) << run.output;
        // regex_match must cover the whole line, so the patterns use .* wherever a sandbox path
        // appears.
        EXPECT_TRUE(std::regex_match(run.lines[0], std::regex(c.line))) << run.lines[0];
        if (fs::is_regular_file(c.file)) {
            EXPECT_EQ(readText(c.file), before) << "never written";
        }
    }
}

TEST(ApkweldKeystoreCommand, PasswordOnlyFromTheEnvironment) {
    const ForeignStores &s = foreign();
    // Without the variable: a usage error, whatever the command line holds.
    const ToolRun run =
        runApkweldWith({"keystore", "test", s.jks.string(), "--alias", "mykey", kPassword});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    const ToolRun unset =
        runApkweldWith({"keystore", "test", s.jks.string(), "--alias", "mykey"});
    EXPECT_EQ(unset.exitCode, 2) << unset.output;
    EXPECT_TRUE(has(unset.output, "APKWELD_KEYSTORE_PASSWORD, which is not set")) << unset.output;
}

// What we create, read by keytool -list -v and openssl pkcs12 -info with
// the same password, in the form today's keytool writes.
TEST(ApkweldKeystoreCommand, CreatesWhatKeytoolAndOpensslRead) {
    Sandbox box;
    struct Case {
        const char *file;
        std::vector<std::string> options;
        std::string keyLine, signatureLine;
    };
    // Each case is a file name, the create options, and the key-size and signature lines keytool
    // must print. rsa3072.jks is still expected to list as PKCS12, so the store type does not
    // follow the file's extension.
    const std::vector<Case> cases = {
        {"default.p12", {}, "2048-bit RSA key", "SHA256withRSA"},
        {"rsa3072.jks", {"--key", "rsa3072", "--validity-days", "400"}, "3072-bit RSA key",
         "SHA256withRSA"},
        {"ec.p12", {"--key", "ec-p256"}, "256-bit EC", "SHA256withECDSA"},
    };
    // Escaped quotes, comma and plus, UTF-8 as its escaped bytes (Zürich),
    // and keytool's "S".
    const std::string dname =
        "CN=Ann \\\"Smith\\\", OU=Apps\\, Games, O=Acme \\+ Co, L=Z\\C3\\BCrich, S=ZH, C=CH";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = box.home / c.file;
        // The alias contains a space; it must come back unchanged as "Alias name: my key" and as
        // the friendly name.
        const ToolRun run = keystoreCreate(file, "my key", dname, c.options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(run.lines.size(), 1u) << run.output;
        EXPECT_TRUE(has(run.lines[0], "Keystore created: " + file.string())) << run.lines[0];
        // After each create, no .part file may remain in the home folder.
        for (const auto &e : fs::directory_iterator(box.home))
            EXPECT_FALSE(has(e.path().filename().string(), ".part")) << e.path();

        int rc = -1;
        const std::string list = tool("keytool", {"-list", "-v", "-keystore", file.string(),
                                                  "-storepass", kPassword}, &rc);
        ASSERT_EQ(rc, 0) << list;
        EXPECT_TRUE(has(list, "Keystore type: PKCS12")) << list;
        EXPECT_TRUE(has(list, "Alias name: my key")) << list;
        EXPECT_TRUE(has(list, "Entry type: PrivateKeyEntry")) << list;
        // keytool prints the name in its own form: values holding escaped characters are quoted,
        // the escaped bytes C3 BC appear as UTF-8, and S is shown as ST.
        EXPECT_TRUE(has(list, "Owner: CN=\"Ann \\\"Smith\\\"\", OU=\"Apps, Games\", "
                              "O=\"Acme + Co\", L=Z\xC3\xBCrich, ST=ZH, C=CH"))
            << list;
        EXPECT_TRUE(has(list, "Version: 3")) << list;
        EXPECT_TRUE(has(list, "SubjectKeyIdentifier")) << list;
        EXPECT_TRUE(has(list, c.keyLine)) << list;
        EXPECT_TRUE(has(list, "Signature algorithm name: " + c.signatureLine)) << list;

        const std::string info =
            tool("openssl", {"pkcs12", "-info", "-noout", "-in", file.string(), "-passin",
                             "pass:" + kPassword},
                 &rc);
        ASSERT_EQ(rc, 0) << info;
        // The created store must use the protection listed here: a SHA-256 MAC and PBES2/PBKDF2
        // with AES-256-CBC, each at 10000 iterations.
        EXPECT_TRUE(has(info, "MAC: sha256, Iteration 10000")) << info;
        EXPECT_TRUE(has(info, "PKCS7 Encrypted data: PBES2, PBKDF2, AES-256-CBC, Iteration "
                              "10000, PRF hmacWithSHA256"))
            << info;
        EXPECT_TRUE(has(info, "Shrouded Keybag: PBES2, PBKDF2, AES-256-CBC, Iteration 10000, "
                              "PRF hmacWithSHA256"))
            << info;
        // The alias is the friendly name of the key and of its certificate.
        const std::string pem = tool("openssl", {"pkcs12", "-in", file.string(), "-passin",
                                                 "pass:" + kPassword, "-nodes"},
                                     &rc);
        ASSERT_EQ(rc, 0) << pem;
        // Counts occurrences of "friendlyName: my key" by searching again from one past each hit.
        // Two are expected: one on the key and one on its certificate.
        size_t names = 0;
        for (size_t at = pem.find("friendlyName: my key"); at != std::string::npos;
             at = pem.find("friendlyName: my key", at + 1))
            ++names;
        EXPECT_EQ(names, 2u) << pem;
        // And our own test opens it.
        const ToolRun opened = keystoreTest(file, "my key");
        EXPECT_EQ(opened.exitCode, 0) << opened.output;
    }
    // The validity asked for: 400 days from today.
    int rc = -1;
    // -J-Duser.language=en keeps keytool's "Valid from ... until" wording in English so the
    // regular expression below matches.
    const std::string list = tool("keytool", {"-list", "-v", "-keystore",
                                              (box.home / "rsa3072.jks").string(), "-storepass",
                                              kPassword, "-J-Duser.language=en"},
                                  &rc);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(list, m, std::regex("Valid from: .* (\\d{4}) until: .* (\\d{4})")))
        << list;
    // 400 days is more than 365 and less than 731, so the end year is one or two years after the
    // start year, depending on the day of the year the store was made.
    const int years = std::stoi(m[2]) - std::stoi(m[1]);
    EXPECT_TRUE(years == 1 || years == 2) << list;
}

TEST(ApkweldKeystoreCommand, ACreatedKeystoreSignsWithApksignerAndWithOurBuild) {
    Sandbox box;
    const fs::path keystore = box.home / "signing.jks";
    const ToolRun made = keystoreCreate(keystore, "release", "CN=Keystore Owner, O=Tansy, C=CH");
    ASSERT_EQ(made.exitCode, 0) << made.output;

    // apksigner signs the base APK with it, the password from the environment.
    const fs::path signedByApksigner = box.root / "apksigner.apk";
    int rc = -1;
    // Runs through env so that KSPASS is set only for apksigner, which reads the password from it
    // through "env:KSPASS".
    std::string out = tool("env", {"KSPASS=" + kPassword, "apksigner", "sign", "--ks",
                                   keystore.string(), "--ks-key-alias", "release", "--ks-pass",
                                   "env:KSPASS", "--out", signedByApksigner.string(),
                                   baseApk().string()},
                           &rc);
    ASSERT_EQ(rc, 0) << out;
    out = tool("apksigner", {"verify", "--print-certs", signedByApksigner.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_TRUE(has(out, "CN=Keystore Owner, O=Tansy, C=CH")) << out;

    // Our build signs a project with it.
    box.put("nuv-basic/source/game.bas", "PRINT 1\r\n");
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    Project p = newProject("Game", "Game", "com.nuv.game", "nuv-basic/source/game.bas");
    // The project names the created keystore, its alias and its password; the run also gets the
    // password through the environment.
    p.app.setText(ProjectApp::keystorePath, keystore.string());
    p.app.setText(ProjectApp::keyAlias, "release");
    p.app.setText(ProjectApp::keystorePassword, kPassword);
    const ToolRun run = runApkweld(box.writeScript(p), kPasswordEnv);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    out = tool("apksigner", {"verify", "--print-certs", (box.home / "Game.apk").string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_TRUE(has(out, "CN=Keystore Owner, O=Tansy, C=CH")) << out;
}

TEST(ApkweldKeystoreCommand, CreateRefusesWithoutLeavingAFile) {
    Sandbox box;
    box.put("taken.p12", "the user's file");
    struct Case {
        const char *what;
        fs::path file;
        std::string alias, dname;
        std::vector<std::string> options;
        int exitCode;
        std::string line;
    };
    // Exit codes: 8 for an existing file, 9 for a missing folder, and 2 for an invalid name or
    // usage. For the missing folder only a nonempty first line is checked.
    const std::vector<Case> cases = {
        {"an existing file", box.home / "taken.p12", "k", "CN=A", {}, 8,
         "The file exists already and is left as it is: .*taken\\.p12"},
        {"a folder that is not there", box.home / "no" / "k.p12", "k", "CN=A", {}, 9, ".+"},
        {"an unknown attribute", box.home / "a.p12", "k", "CN=A, XX=B", {}, 2,
         "The distinguished name is not valid: the attribute XX is not known at character 7"},
        {"a value missing its escape", box.home / "a.p12", "k", "CN=A<B", {}, 2,
         "The distinguished name is not valid: .*must be escaped.*"},
        {"an empty name", box.home / "a.p12", "k", "", {}, 2,
         "The distinguished name is not valid: the name is empty.*"},
        {"an unknown key kind", box.home / "a.p12", "k", "CN=A", {"--key", "dsa"}, 2, "usage: .*"},
        {"no validity", box.home / "a.p12", "k", "CN=A", {"--validity-days", "0"}, 2, "usage: .*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = keystoreCreate(c.file, c.alias, c.dname, c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        ASSERT_FALSE(run.lines.empty());
        EXPECT_TRUE(std::regex_match(run.lines[0], std::regex(c.line))) << run.lines[0];
    }
    // The existing file must keep its content.
    EXPECT_EQ(readText(box.home / "taken.p12"), "the user's file");
    // Lists the home folder recursively: besides taken.p12, nothing may be left by any case,
    // including partial files.
    std::vector<std::string> left;
    for (const auto &e : fs::recursive_directory_iterator(box.home))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>({"taken.p12"})) << "nothing else is left";
}

// The manifest command prints package, versionName and versionCode in that order, while aapt's
// badging line gives name, versionCode and versionName. That is why capture 3 is checked on the
// second line and capture 2 on the third.
TEST(ApkweldManifestCommand, PrintsPackageAndVersionsOrSaysWhyNot) {
    const ToolRun run = runApkweldWith({"manifest", baseApk().string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The same as aapt reads.
    int rc = -1;
    const std::string badging = tool("aapt", {"dump", "badging", baseApk().string()}, &rc);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(badging, m,
                                  std::regex("package: name='([^']*)' versionCode='([^']*)' "
                                             "versionName='([^']*)'")))
        << badging;
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    EXPECT_EQ(run.lines[0], "package: " + m[1].str());
    EXPECT_EQ(run.lines[1], "versionName: " + m[3].str());
    EXPECT_EQ(run.lines[2], "versionCode: " + m[2].str());

    Sandbox box;
    box.put("plain.txt", "no zip");
    const ToolRun notApk = runApkweldWith({"manifest", (box.home / "plain.txt").string()});
    // Exit 4 for a file that is not an APK and 3 for a missing one, the same codes "keystore test"
    // uses for these outcomes.
    EXPECT_EQ(notApk.exitCode, 4) << notApk.output;
    EXPECT_TRUE(has(notApk.output, "Not an APK (")) << notApk.output;
    const ToolRun gone = runApkweldWith({"manifest", (box.home / "gone.apk").string()});
    EXPECT_EQ(gone.exitCode, 3) << gone.output;
}

// The default key is the user's: made on first need in the folder named
// (the wizard names its settings folder), different for each user, and a
// pair an older installation kept in its tools folder is moved there once.
TEST(ApkweldDefaultKey, LivesInTheUsersFolderAndAToolsFolderPairMovesThere) {
    Sandbox box;
    box.put("nuv-basic/source/game.bas", "PRINT 1\r\n");
    box.put("nuv-basic/data/splash.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a JPEG");
    const std::string script =
        box.writeScript(newProject("Game", "Game", "com.nuv.game", "nuv-basic/source/game.bas"));
    // Passed to every build as APKWELD_TOOLS_FOLDER. It must stay empty until an older pair is put
    // in it.
    const fs::path tools = box.root / "tools";
    fs::create_directories(tools);
    // Returns the SHA-256 digest of the certificate that signed Game.apk, or an empty string when
    // apksigner prints none. Comparing digests shows whether two builds used the same key.
    auto signer = [&]() {
        int rc = -1;
        const std::string out =
            tool("apksigner", {"verify", "--print-certs", (box.home / "Game.apk").string()}, &rc);
        EXPECT_EQ(rc, 0) << out;
        std::smatch m;
        return std::regex_search(out, m, std::regex("certificate SHA-256 digest: ([0-9a-f]+)"))
                   ? m[1].str()
                   : std::string();
    };
    // Builds the same script with the given default-key folder and returns the signer's digest.
    auto build = [&](const fs::path &keyFolder) {
        const ToolRun run = runApkweldWith({"--default-key-folder", keyFolder.string(), script},
                                           {{"APKWELD_TOOLS_FOLDER", tools.string()}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return signer();
    };

    // Two users, two keys, each made in its own folder; the tools folder stays empty.
    const fs::path ann = box.root / "ann" / "TansyAPK", bob = box.root / "bob" / "TansyAPK";
    // The first build creates key.pk8 and cert.x509.pem in ann's folder.
    const std::string annKey = build(ann);
    EXPECT_TRUE(fs::exists(ann / "key.pk8") && fs::exists(ann / "cert.x509.pem"));
    // A second build with the same folder must reuse the key, giving the same digest.
    EXPECT_EQ(build(ann), annKey) << "made once, then used";
    // bob's empty folder gets a newly made key, so the digest differs.
    EXPECT_NE(build(bob), annKey);
    EXPECT_TRUE(fs::is_empty(tools));

    // An older installation's pair: moved to the user's folder and used.
    mustRun("openssl", {"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "30", "-subj",
                        "/CN=Old Installation", "-keyout", (box.root / "old.key").string(), "-out",
                        (tools / "cert.x509.pem").string()});
    // Converts the key to unencrypted DER PKCS#8, the form stored as key.pk8. The certificate was
    // written to the tools folder directly as PEM.
    mustRun("openssl", {"pkcs8", "-topk8", "-nocrypt", "-outform", "DER", "-in",
                        (box.root / "old.key").string(), "-out", (tools / "key.pk8").string()});
    // Kept so the test can check that the pair reaches the user's folder unchanged.
    const std::string oldCert = readText(tools / "cert.x509.pem");
    const fs::path carl = box.root / "carl" / "TansyAPK";
    // carl's folder has no key while the tools folder has one, so this build must take the older
    // pair.
    build(carl);
    int rc = -1;
    const std::string out =
        tool("apksigner", {"verify", "--print-certs", (box.home / "Game.apk").string()}, &rc);
    EXPECT_TRUE(has(out, "CN=Old Installation")) << out;
    EXPECT_EQ(readText(carl / "cert.x509.pem"), oldCert);
    // Both files must have left the tools folder, not just been copied.
    EXPECT_FALSE(fs::exists(tools / "key.pk8")) << "moved, not copied";
    EXPECT_FALSE(fs::exists(tools / "cert.x509.pem"));
}
