// Keystores made by the real keytool (JKS, PKCS12 today and in its legacy
// form) and by openssl pkcs12 (current and -legacy): the right key and
// certificate with the right password, the user's messages otherwise; and
// the default key of the tools folder.
#include "apkweld_crypto_support.h"

#include "keys/keystore.h"

#include <functional>
#include <map>
#include <thread>

using namespace apkweld;
using namespace apkweld_crypto_test;

namespace {

// The one password for every store and key in the fixture. The wrong-password test tries
// "Secret1", which differs only in case, and "secret", which lacks the last digit.
const std::string kPassword = "secret1";
// This is exactly what readKeystore puts in message on WrongPassword. readKeystoreFile may add a
// detail after a newline, so some checks compare only the start of the message.
const std::string kWrongPasswordText =
    "The keystore password is wrong. Type the password the keystore was made with (capitals "
    "count) in the app's signing details, then build again";
// Expected message for several.jks and several.p12 read without an alias. The aliases come in the
// order ann, second.
const std::string kSeveralKeysText =
    "The keystore holds several keys: ann, second. Type the alias of the one to sign with in the "
    "app's signing details, then build again";
// Start of the message for a file that is neither kind of keystore. readKeystoreFile adds " File:
// " and the path, then the detail on its own line.
const std::string kNotAKeystoreText =
    "The file is not a keystore. Choose the keystore file again, then build again.";

// The keystores, made once for the whole test program: keytool is a Java
// start each time, and an RSA 4096 key takes it seconds.
struct Stores {
    // Holds every generated file, including the .key, .crt and .csr files that tests open directly
    // through dir rather than through files.
    TempFolder dir;
    // Maps each keystore's file name to its path. Only names registered through the file lambda in
    // stores() are here.
    std::map<std::string, fs::path> files;
    // Uses at(), so asking for a name that was never registered throws std::out_of_range instead
    // of inserting an empty path.
    fs::path operator[](const std::string &name) const { return files.at(name); }
};

// Each wrapper fixes the tool name for runTool. Whatever happens when a run fails is up to
// runTool.
void keytool(const std::vector<std::string> &args) { runTool("keytool", args); }

void openssl(const std::vector<std::string> &args) { runTool("openssl", args); }

// The store and key get the same password. Keys made this way therefore open with the store's
// password, unless it is changed on purpose as for keypassword.jks.
std::vector<std::string> storeArgs(const fs::path &file, const std::string &type) {
    return {"-keystore", file.string(), "-storetype", type, "-storepass", kPassword,
            "-keypass",  kPassword};
}

// PKCS#12 of key and certificate(s) by openssl; extra: its options.
void opensslPkcs12(const Stores &s, const fs::path &out, const std::string &key,
                   const std::string &cert, const std::vector<std::string> &extra) {
    // The entry is always named ann. So every openssl-made store holds its key under that alias,
    // even the chain store, which holds the leaf key.
    std::vector<std::string> args = {"pkcs12", "-export", "-inkey", (s.dir / key).string(),
                                     "-in", (s.dir / cert).string(), "-name", "ann",
                                     "-passout", "pass:" + kPassword, "-out", out.string()};
    // The extra options follow -out. For example, {"-legacy"} gives openssl-legacy.p12 and
    // {"-nomac"} gives openssl-nomac.p12.
    args.insert(args.end(), extra.begin(), extra.end());
    openssl(args);
}

// keytool's copy of a keystore into another kind (or another form of PKCS12).
void convert(const fs::path &from, const std::string &fromType, const fs::path &to,
             const std::string &toType, const std::vector<std::string> &extra = {}) {
    // extra comes first, so JVM options such as -J-Dkeystore.pkcs12.legacy lead the argument list,
    // ahead of -importkeystore.
    std::vector<std::string> args = extra;
    for (const std::string &a :
         {std::string("-importkeystore"), std::string("-noprompt"), std::string("-srckeystore"),
          from.string(), std::string("-srcstoretype"), fromType, std::string("-srcstorepass"),
          kPassword, std::string("-destkeystore"), to.string(), std::string("-deststoretype"),
          toType, std::string("-deststorepass"), kPassword, std::string("-destkeypass"),
          kPassword})
        args.push_back(a);
    // Source and destination use kPassword, and -destkeypass sets the copied key's password too.
    // The converted store therefore keeps one password for store and key.
    keytool(args);
}

// Starts one thread per task and joins them all before returning. Tasks running side by side must
// not write the same files.
void inParallel(const std::vector<std::function<void()>> &tasks) {
    std::vector<std::thread> threads;
    for (const auto &t : tasks) threads.emplace_back(t);
    for (auto &t : threads) t.join();
}

// A function-local static is initialised once, even under concurrent first calls. Every test after
// the first gets the same stores, without running keytool again.
const Stores &stores() {
    static const Stores *made = [] {
        Stores *s = new Stores;
        // Records name to path in s->files and returns the path, so one call both registers and
        // names a store.
        auto file = [s](const std::string &name) { return s->files[name] = s->dir / name; };
        // A reference into s, which lives on after the lambda, so d stays valid for every task
        // below.
        const fs::path &d = s->dir.path;
        // Keys and certificates by openssl: self-signed RSA 2048, a leaf signed by a CA.
        openssl({"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "30", "-subj",
                 "/CN=Ann Example/O=Org", "-keyout", (d / "ann.key").string(), "-out",
                 (d / "ann.crt").string()});
        // The CA key is EC P-256 while the leaf key below is RSA 2048. The chain store thus holds
        // an RSA key whose certificate is signed by an EC CA.
        openssl({"req", "-x509", "-nodes", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                 "-days", "30", "-subj", "/CN=Signing CA", "-keyout", (d / "ca.key").string(),
                 "-out", (d / "ca.crt").string()});
        // Makes the leaf's key and a signing request; the next step signs the request with the CA.
        openssl({"req", "-new", "-nodes", "-newkey", "rsa:2048", "-subj", "/CN=Leaf", "-keyout",
                 (d / "leaf.key").string(), "-out", (d / "leaf.csr").string()});
        // Signs the leaf with ca.key. openssl-chain.p12 is then expected to list leaf then ca, in
        // that order.
        openssl({"x509", "-req", "-in", (d / "leaf.csr").string(), "-CA", (d / "ca.crt").string(),
                 "-CAkey", (d / "ca.key").string(), "-CAcreateserial", "-days", "30", "-out",
                 (d / "leaf.crt").string()});
        // openssl pkcs12: today's form, the legacy one, a chain, without MAC, unencrypted.
        opensslPkcs12(*s, file("openssl.p12"), "ann.key", "ann.crt", {});
        // -legacy makes openssl use its older PKCS12 encryption algorithms, so the reader must
        // handle both forms for one and the same key.
        opensslPkcs12(*s, file("openssl-legacy.p12"), "ann.key", "ann.crt", {"-legacy"});
        // -certfile adds ca.crt after the leaf certificate. The read test expects the chain {leaf,
        // ca}.
        opensslPkcs12(*s, file("openssl-chain.p12"), "leaf.key", "leaf.crt",
                      {"-certfile", (d / "ca.crt").string()});
        // Without a MAC, a wrong password can only show when the key is decrypted.
        // WrongPasswordIsSaidSo still expects WrongPassword for this file.
        opensslPkcs12(*s, file("openssl-nomac.p12"), "ann.key", "ann.crt", {"-nomac"});
        // NONE leaves key and certificates unencrypted, so the password only matters for the MAC.
        opensslPkcs12(*s, file("openssl-plain.p12"), "ann.key", "ann.crt",
                      {"-keypbe", "NONE", "-certpbe", "NONE"});
        // AES-128-CBC encryption with a SHA-512 MAC; both must be read for the case to pass.
        opensslPkcs12(*s, file("openssl-aes128-sha512.p12"), "ann.key", "ann.crt",
                      {"-keypbe", "AES-128-CBC", "-certpbe", "AES-128-CBC", "-macalg", "sha512"});
        // keytool, a Java start each time: the independent runs side by side.
        // The same key as JKS and as keytool's own PKCS12, today's and the legacy form.
        const fs::path p12 = s->files["openssl.p12"];
        // Every name is registered here, before the threads start. The tasks only read these const
        // paths and never write to the shared files map.
        const fs::path jks = file("keytool.jks"), kp12 = file("keytool.p12"),
                       legacy = file("keytool-legacy.p12"), big = file("keytool4096.p12"),
                       bigJks = file("keytool4096.jks"), ec = file("keytool-ec.p12"),
                       trusted = file("trusted.jks"), jceks = file("store.jceks"),
                       severalJks = file("several.jks"), severalP12 = file("several.p12"),
                       keyPassword = file("keypassword.jks");
        // The arguments are -genkeypair and -validity, then the caller's options, then storeArgs.
        // The second call on a copied store adds a key beside the existing one.
        auto genkey = [](const fs::path &store, const std::string &type,
                         const std::vector<std::string> &what) {
            std::vector<std::string> args = {"-genkeypair", "-validity", "30"};
            args.insert(args.end(), what.begin(), what.end());
            for (const auto &a : storeArgs(store, type)) args.push_back(a);
            keytool(args);
        };
        // The second entry is an EC secp256r1 key with alias second. SeveralKeysNeedAnAlias
        // expects Ec when this alias is chosen.
        const std::vector<std::string> secondKey = {"-alias", "second", "-keyalg", "EC",
                                                    "-groupname", "secp256r1", "-dname",
                                                    "CN=Second"};
        // Steps inside one task run in order because each builds on the previous file. Across
        // tasks, the only shared inputs are openssl.p12 and ca.crt, which are only read.
        inParallel({
            [&] {
                // keytool.jks must exist before the two copies below are taken from it.
                convert(p12, "PKCS12", jks, "JKS");
                // Several keys: a second (EC) key beside ann.
                fs::copy_file(jks, severalJks);
                // several.jks then holds ann (RSA) and second (EC).
                genkey(severalJks, "JKS", secondKey);
                // A key with a password of its own, as older Android Studio made them.
                fs::copy_file(jks, keyPassword);
                // Changes only ann's key password to "other one"; the store password stays
                // kPassword. KeyWithItsOwnPasswordIsSaidSo reads this file with both passwords.
                keytool({"-keypasswd", "-keystore", keyPassword.string(), "-storepass", kPassword,
                         "-alias", "ann", "-keypass", kPassword, "-new", "other one"});
            },
            [&] {
                // keytool's own PKCS12 of the same key and certificate as openssl.p12.
                convert(p12, "PKCS12", kp12, "PKCS12");
                fs::copy_file(kp12, severalP12);
                // several.p12 holds ann and second, as several.jks does.
                genkey(severalP12, "PKCS12", secondKey);
            },
            [&] { convert(p12, "PKCS12", legacy, "PKCS12", {"-J-Dkeystore.pkcs12.legacy"}); },
            [&] {
                // A key keytool makes itself: RSA 4096, once, as PKCS12 and JKS.
                genkey(big, "PKCS12", {"-alias", "big", "-keyalg", "RSA", "-keysize", "4096",
                                       "-dname", "CN=Big Key, O=Org"});
                // bigJks is copied from the keytool-made PKCS12, so the 4096-bit key is the same
                // in both kinds.
                convert(big, "PKCS12", bigJks, "JKS");
                // -nokeys writes only the certificate as PEM. The read test compares big.crt with
                // the chain read from both 4096-bit stores.
                openssl({"pkcs12", "-in", big.string(), "-nokeys", "-passin", "pass:" + kPassword,
                         "-out", (d / "big.crt").string()});
            },
            [&] {
                // No certificate file is kept for this key. Its case has an empty chain, so only
                // the first certificate's public key is checked against the key.
                genkey(ec, "PKCS12", {"-alias", "ec", "-keyalg", "EC", "-groupname", "secp256r1",
                                      "-dname", "CN=Elliptic"});
                // Only a trusted certificate; and a JCEKS keystore.
                keytool({"-importcert", "-noprompt", "-alias", "ca", "-file",
                         (d / "ca.crt").string(), "-keystore", trusted.string(), "-storetype",
                         "JKS", "-storepass", kPassword});
                // The JCEKS store exists only to be refused as Unsupported, with a message that
                // points to conversion.
                genkey(jceks, "JCEKS", {"-alias", "ec", "-keyalg", "EC", "-groupname",
                                        "secp256r1", "-dname", "CN=Jce"});
            },
        });
        // s goes to the static pointer, so the folder and its files stay in place for every later
        // test.
        return s;
    }();
    // Returns a reference; callers must not change the stores.
    return *made;
}

// Turns a PEM certificate file into DER, the form that id.chain[i].der is compared with.
Bytes pemFile(const fs::path &p) {
    const Bytes text = readBytes(p);
    Bytes der;
    // EXPECT rather than ASSERT: a failed conversion is recorded and returns an empty der, and the
    // comparison then fails too.
    EXPECT_TRUE(pemToDer(std::string(text.begin(), text.end()), "CERTIFICATE", der)) << p;
    return der;
}

// Every store holds exactly one key, so readKeystore is called without an alias.
TEST(ApkweldKeystore, ReadsEveryKindWithTheRightPassword) {
    const Stores &s = stores();
    const Bytes ann = pemFile(s.dir / "ann.crt"), leaf = pemFile(s.dir / "leaf.crt"),
                ca = pemFile(s.dir / "ca.crt"), big = pemFile(s.dir / "big.crt");
    // bits is the key size: 2048, 4096, or 256 for P-256. An empty chain means the certificates
    // are not compared one by one.
    const struct {
        std::string store;
        crypto::PrivateKey::Type type;
        unsigned bits;
        std::vector<Bytes> chain;
    } cases[] = {
        {"keytool.jks", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"keytool.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"keytool-legacy.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"keytool4096.p12", crypto::PrivateKey::Type::Rsa, 4096, {big}},
        {"keytool4096.jks", crypto::PrivateKey::Type::Rsa, 4096, {big}},
        {"keytool-ec.p12", crypto::PrivateKey::Type::Ec, 256, {}},
        {"openssl.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"openssl-legacy.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"openssl-chain.p12", crypto::PrivateKey::Type::Rsa, 2048, {leaf, ca}},
        {"openssl-nomac.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"openssl-plain.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
        {"openssl-aes128-sha512.p12", crypto::PrivateKey::Type::Rsa, 2048, {ann}},
    };
    for (const auto &c : cases) {
        SigningIdentity id;
        // Uses the three-argument form: no alias chosen.
        const KeystoreResult r = readKeystore(readBytes(s[c.store]), kPassword, id);
        // ASSERT inside the loop stops the whole test at the first store that fails. The output
        // names the store, message, detail and offset.
        ASSERT_TRUE(r) << c.store << ": " << r.message << " / " << r.detail << " at " << r.offset;
        EXPECT_EQ(id.key.type(), c.type) << c.store;
        EXPECT_EQ(id.key.bits(), c.bits) << c.store;
        // A key without any certificate would fail here, before the indexing below.
        ASSERT_FALSE(id.chain.empty());
        // The first certificate must carry the key's own public key, whatever the kind or maker of
        // the store.
        EXPECT_EQ(id.chain[0].subjectPublicKeyInfo, id.key.subjectPublicKeyInfo()) << c.store;
        // With an expected chain, the count and every certificate's DER must match, in order.
        if (!c.chain.empty()) {
            ASSERT_EQ(id.chain.size(), c.chain.size()) << c.store;
            for (std::size_t i = 0; i < c.chain.size(); ++i)
                EXPECT_EQ(id.chain[i].der, c.chain[i]) << c.store << " certificate " << i;
        }
    }
}

// The key read is the key: its signatures are openssl's with the original.
TEST(ApkweldKeystore, KeySignsLikeTheOriginalByteForByte) {
    // Only ann.key, an original key file, is needed from the fixture.
    const Stores &s = stores();
    TempFolder dir;
    const Bytes message = bytesOf("signed by the keystore's key");
    writeBytes(dir / "message", message);
    // openssl signs with SHA-256. An RSA PKCS#1 v1.5 signature is deterministic, so the same key
    // gives the same bytes and byte equality proves the key was read intact.
    openssl({"dgst", "-sha256", "-sign", (s.dir / "ann.key").string(), "-out",
             (dir / "theirs").string(), (dir / "message").string()});
    const Bytes theirs = readBytes(dir / "theirs");
    // Three paths to one key: JKS converted by keytool, keytool's legacy PKCS12, and openssl's
    // legacy PKCS12.
    for (const char *store : {"keytool.jks", "keytool-legacy.p12", "openssl-legacy.p12"}) {
        SigningIdentity id;
        ASSERT_TRUE(readKeystore(readBytes(s[store]), kPassword, id)) << store;
        Bytes ours;
        std::string error;
        ASSERT_TRUE(crypto::sign(id.key, crypto::Hash::Sha256, message.data(), message.size(),
                                 ours, error));
        // Comparing as hex makes a failure print readable bytes.
        EXPECT_EQ(hex(ours), hex(theirs)) << store;
    }
}

TEST(ApkweldKeystore, WrongPasswordIsSaidSo) {
    const Stores &s = stores();
    for (const char *store : {"keytool.jks", "keytool.p12", "keytool-legacy.p12",
                              "keytool4096.jks", "openssl.p12", "openssl-legacy.p12",
                              "openssl-nomac.p12", "several.jks", "several.p12"}) {
        // One password differs by case alone and one is a prefix of the right one, so neither a
        // case-blind compare nor a prefix compare would pass.
        for (const std::string &password : {std::string("Secret1"), std::string("secret")}) {
            SigningIdentity id;
            const KeystoreResult r = readKeystore(readBytes(s[store]), password, id);
            // Covers stores with a MAC, with a JKS digest, without a MAC, and with several keys.
            // All must report WrongPassword.
            EXPECT_EQ(r.error, KeystoreError::WrongPassword) << store << ": " << r.detail;
            EXPECT_EQ(r.message, kWrongPasswordText) << store;
            // A failed read leaves no usable key in id.
            EXPECT_FALSE(id.key.valid());
        }
    }
}

TEST(ApkweldKeystore, SeveralKeysNeedAnAlias) {
    const Stores &s = stores();
    // The alias cases show lookup ignores case in both kinds: "ANN" on JKS and "Second" on PKCS12
    // both succeed. type is left empty where no key is expected.
    const struct {
        std::string store, alias;
        KeystoreError error;
        crypto::PrivateKey::Type type;
    } cases[] = {
        {"several.jks", "", KeystoreError::SeveralKeys, {}},
        {"several.p12", "", KeystoreError::SeveralKeys, {}},
        {"several.jks", "ANN", KeystoreError::None, crypto::PrivateKey::Type::Rsa},
        {"several.p12", "ann", KeystoreError::None, crypto::PrivateKey::Type::Rsa},
        {"several.jks", "second", KeystoreError::None, crypto::PrivateKey::Type::Ec},
        {"several.p12", "Second", KeystoreError::None, crypto::PrivateKey::Type::Ec},
        {"several.jks", "missing", KeystoreError::NoKey, {}},
        {"several.p12", "missing", KeystoreError::NoKey, {}},
        {"keytool.jks", "missing", KeystoreError::NoKey, {}},
    };
    for (const auto &c : cases) {
        SigningIdentity id;
        // Four-argument form. An empty alias means none was chosen, which is only an error when
        // the store holds more than one key.
        const KeystoreResult r = readKeystore(readBytes(s[c.store]), kPassword, c.alias, id);
        EXPECT_EQ(r.error, c.error) << c.store << " " << c.alias << ": " << r.detail;
        if (c.error == KeystoreError::None) {
            EXPECT_EQ(id.key.type(), c.type) << c.store << " " << c.alias;
        } else if (c.error == KeystoreError::SeveralKeys) {
            EXPECT_EQ(r.message, kSeveralKeysText);
            // The detail states the count. For two keys it is "2 keys".
            EXPECT_NE(r.detail.find("2 keys"), std::string::npos) << r.detail;
        } else {
            // The detail names the missing alias. The message also lists the aliases present: one
            // for keytool.jks, two for the several stores.
            EXPECT_EQ(r.detail, "no key is named missing");
            EXPECT_EQ(r.message, c.store == "keytool.jks"
                                     ? "The keystore holds no key named missing, only ann. "
                                       "Type one of them as the alias in the app's signing "
                                       "details, then build again"
                                     : "The keystore holds no key named missing, only ann, "
                                       "second. Type one of them as the alias in the app's "
                                       "signing details, then build again");
        }
    }
}

// A JKS whose key has a password of its own: the store opens, and the
// message says that the key's password differs rather than that the
// keystore's is wrong.
TEST(ApkweldKeystore, KeyWithItsOwnPasswordIsSaidSo) {
    const Stores &s = stores();
    SigningIdentity id;
    // readKeystoreFile joins message and detail with a newline. The detail names the alias whose
    // key did not open.
    KeystoreResult r = readKeystoreFile(s["keypassword.jks"], kPassword, id);
    EXPECT_EQ(r.error, KeystoreError::KeyPassword) << r.detail;
    EXPECT_EQ(r.message,
              "The keystore opens with this password but its key does not: the key has a "
              "password of its own (older Android Studio made such keystores). Give the key the "
              "keystore's password with keytool -keypasswd, then build again\n"
              "the key of ann does not open with this password");
    // With the key's own password the store's integrity check fails first, so it is WrongPassword,
    // not KeyPassword. rfind(..., 0) == 0 checks only the start of the message.
    r = readKeystoreFile(s["keypassword.jks"], "other one", id);
    EXPECT_EQ(r.error, KeystoreError::WrongPassword) << r.detail;
    EXPECT_EQ(r.message.rfind(kWrongPasswordText, 0), 0u) << r.message;
}

TEST(ApkweldKeystore, RefusesWhatIsNoUsableKeystore) {
    const Stores &s = stores();
    Bytes jks = readBytes(s["keytool.jks"]), p12 = readBytes(s["openssl.p12"]);
    // p12Cut drops the last 30 bytes of the PKCS12.
    Bytes jksChanged = jks, p12Cut(p12.begin(), p12.end() - 30);
    // Flips one bit in the middle byte. The JKS integrity digest then fails, which is reported the
    // same way as a wrong password; see the case below.
    jksChanged[jksChanged.size() / 2] ^= 0x40;
    // Keeps the first 100 bytes, which ends the file inside the key entry, as the expected detail
    // says.
    Bytes jksCut(jks.begin(), jks.begin() + 100);
    Bytes jksVersion3 = jks;
    // Byte 7 is set to 3, so the file reports version 3, which the expected detail names.
    jksVersion3[7] = 3;
    // Each case gives its input bytes, the expected error kind and the exact detail.
    const struct {
        std::string what;
        Bytes file;
        KeystoreError error;
        std::string detail;
    } cases[] = {
        {"JCEKS", readBytes(s["store.jceks"]), KeystoreError::Unsupported, "a JCEKS keystore"},
        {"only a certificate", readBytes(s["trusted.jks"]), KeystoreError::NoKey,
         "the keystore holds only certificates"},
        {"a certificate file", readBytes(s.dir / "ann.crt"), KeystoreError::Damaged,
         "neither JKS nor PKCS12"},
        {"nothing", {}, KeystoreError::Damaged, "neither JKS nor PKCS12"},
        {"a DER certificate", pemFile(s.dir / "ann.crt"), KeystoreError::Damaged,
         "the PFX: tag 0x30 where 0x02 was expected"},
        {"JKS cut short", jksCut, KeystoreError::Damaged, "the keystore is cut short in a key"},
        {"JKS of version 3", jksVersion3, KeystoreError::Unsupported,
         "a JKS keystore of version 3"},
        // A changed byte and a wrong password look the same to the digest.
        {"JKS changed", jksChanged, KeystoreError::WrongPassword,
         "the keystore's integrity check fails with this password (or the file was changed)"},
        {"PKCS12 cut short", p12Cut, KeystoreError::Damaged,
         "the PFX: the element runs past its end"},
        {"PKCS12 in BER", unhex("3080020103000000"), KeystoreError::Unsupported,
         "the PFX: an indefinite length"},
    };
    for (const auto &c : cases) {
        SigningIdentity id;
        // Three-argument form, with the right password throughout, so each failure comes from the
        // file itself.
        const KeystoreResult r = readKeystore(c.file, kPassword, id);
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.detail;
        EXPECT_EQ(r.detail, c.detail) << c.what;
        // Every refusal must still carry a message for the user.
        EXPECT_FALSE(r.message.empty());
        EXPECT_FALSE(id.key.valid());
    }
    SigningIdentity id;
    // Beyond its detail, the JCEKS refusal must name the kind and give the keytool option for
    // converting to PKCS12.
    const KeystoreResult jceks = readKeystore(readBytes(s["store.jceks"]), kPassword, id);
    EXPECT_NE(jceks.message.find("JCEKS"), std::string::npos) << jceks.message;
    EXPECT_NE(jceks.message.find("-deststoretype PKCS12"), std::string::npos) << jceks.message;
}

TEST(ApkweldKeystore, FileMessagesNameTheFileWhereTheUserMustActOnIt) {
    const Stores &s = stores();
    TempFolder dir;
    // A text file that is neither kind of keystore, for the Damaged case.
    writeBytes(dir / "notes.txt", bytesOf("not a keystore"));
    // Damaged and Unreadable messages add " File: " and the path. The wrong-password message names
    // no file and only adds the detail.
    const struct {
        fs::path file;
        KeystoreError error;
        std::string message;
    } cases[] = {
        {dir / "notes.txt", KeystoreError::Damaged,
         kNotAKeystoreText + " File: " + (dir / "notes.txt").string() + "\nneither JKS nor PKCS12"},
        {dir / "missing.jks", KeystoreError::Unreadable,
         "The keystore cannot be read. Close any program that uses it and check that it is still "
         "there, then build again. File: " +
             (dir / "missing.jks").string()},
        {s["keytool.p12"], KeystoreError::WrongPassword,
         kWrongPasswordText + "\nthe keystore's MAC does not check with this password (or the "
                              "file was changed)"},
    };
    for (const auto &c : cases) {
        SigningIdentity id;
        // "wrong1" is wrong for keytool.p12 but passes the password to the other two, which fail
        // before it matters.
        const KeystoreResult r = readKeystoreFile(c.file, "wrong1", id);
        EXPECT_EQ(r.error, c.error) << c.file;
        EXPECT_EQ(r.message, c.message);
    }
    // Several keys is only known with the right password.
    SigningIdentity id;
    const KeystoreResult r = readKeystoreFile(s["several.jks"], kPassword, id);
    EXPECT_EQ(r.error, KeystoreError::SeveralKeys);
    // The file form joins message and detail with a newline, giving "2 keys: ann, second".
    EXPECT_EQ(r.message, kSeveralKeysText + "\n2 keys: ann, second");
    // A KeystoreResult tests true on success.
    EXPECT_TRUE(readKeystoreFile(s["keytool.jks"], kPassword, id));
}

//--- the default key -------------------------------------------------------------

TEST(ApkweldKeystore, DefaultKeyIsMadeOnceAndReadBack) {
    TempFolder dir;
    const fs::path cert = dir / "cert.x509.pem", key = dir / "key.pk8";
    std::string error;
    // Writes a certificate and a PKCS#8 key in DER to the two paths; error is filled on failure.
    ASSERT_TRUE(makeDefaultKey(cert, key, error)) << error;
    // No .part files may be left next to the results.
    EXPECT_FALSE(fs::exists(dir / "cert.x509.pem.part"));
    EXPECT_FALSE(fs::exists(dir / "key.pk8.part"));
    // The key file must grant no permissions to group or others.
    EXPECT_EQ(fs::status(key).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    SigningIdentity id;
    const KeystoreResult r = readDefaultKey(cert, key, id);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(id.key.bits(), 2048u);
    ASSERT_EQ(id.chain.size(), 1u);
    // nameText renders the subject as a distinguished-name string.
    EXPECT_EQ(nameText(id.chain[0].subject), "CN=Tansy APK");
    // What openssl and keytool read of them.
    const std::string text = runTool("openssl", {"x509", "-noout", "-subject", "-enddate", "-in",
                                                 cert.string()})
                                 .output;
    // openssl prints the subject with spaces around "=", so the text differs from nameText's form.
    EXPECT_NE(text.find("subject=CN = Tansy APK"), std::string::npos) << text;
    const ToolResult check =
        runTool("openssl", {"pkey", "-inform", "DER", "-in", key.string(), "-check", "-noout"});
    // openssl's own check of the DER key file.
    EXPECT_NE(check.output.find("Key is valid"), std::string::npos) << check.output;
    // apksigner's way in: the key and certificate as openssl sees them belong together.
    const std::string fromKey =
        runTool("openssl", {"pkey", "-inform", "DER", "-in", key.string(), "-pubout"}).output;
    // Both PEM public keys must be equal text, which shows the certificate belongs to the key.
    const std::string fromCert =
        runTool("openssl", {"x509", "-in", cert.string(), "-noout", "-pubkey"}).output;
    EXPECT_EQ(fromKey, fromCert);
}

TEST(ApkweldKeystore, DefaultKeyThatDoesNotReadIsSaidSo) {
    const Stores &s = stores();
    TempFolder dir;
    std::string error;
    // A working pair, so that each case below breaks just one file.
    ASSERT_TRUE(makeDefaultKey(dir / "cert.x509.pem", dir / "key.pk8", error)) << error;
    // The certificate of another key.
    fs::copy_file(s.dir / "ann.crt", dir / "other.pem");
    writeBytes(dir / "broken.pk8", bytesOf("garbage"));
    writeBytes(dir / "empty.pem", {});
    // notRead is the file the message must name. An empty detail matches any detail, since
    // find("") returns 0.
    const struct {
        std::string what, cert, key, notRead, detail;
    } cases[] = {
        {"another key's certificate", "other.pem", "key.pk8", "other.pem",
         "no certificate holds the public key of the key"},
        {"a broken key", "cert.x509.pem", "broken.pk8", "broken.pk8", "not a PKCS#8 key"},
        {"no certificate", "empty.pem", "key.pk8", "empty.pem", "no PEM certificate in it"},
        {"a missing key", "cert.x509.pem", "missing.pk8", "missing.pk8", ""},
    };
    for (const auto &c : cases) {
        SigningIdentity id;
        // Paths are relative to dir. missing.pk8 is never written.
        const KeystoreResult r = readDefaultKey(dir / c.cert, dir / c.key, id);
        EXPECT_FALSE(r) << c.what;
        // rfind(..., 0) == 0 checks that the message starts with this text.
        EXPECT_EQ(r.message.rfind("The default certificate or key cannot be read.", 0), 0u)
            << r.message;
        EXPECT_NE(r.message.find("Not read: " + (dir / c.notRead).string()), std::string::npos)
            << c.what << ": " << r.message;
        EXPECT_NE(r.detail.find(c.detail), std::string::npos) << c.what << ": " << r.detail;
    }
}

TEST(ApkweldKeystore, DefaultKeyThatCannotBeStoredIsSaidSo) {
    TempFolder dir;
    std::string error;
    // The folder "no" does not exist. The error must name that folder, the one the certificate
    // would go in.
    EXPECT_FALSE(makeDefaultKey(dir / "no" / "cert.x509.pem", dir / "no" / "key.pk8", error));
    EXPECT_EQ(error, "The default certificate cannot be stored in " + (dir / "no").string());
}

} // namespace
