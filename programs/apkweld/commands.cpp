/*
 * Carries out the commands other than the build: testing a keystore, creating one, and printing a
 * manifest's identity. runCommand parses the arguments, reads the password from the environment
 * and calls one of the three command functions. Each of them checks its inputs in order and
 * returns a CommandOutcome at the first problem, so each problem maps to one exit code. Outcomes
 * made through outcome are flattened to one line; runCommand writes the message and returns the
 * code.
 */
#include "commands.h"

#include "base/new_file.h"
#include "base/paths.h"
#include "builder.h"
#include "crypto/distinguished_name.h"
#include "crypto/self_signed.h"
#include "keys/keystore.h"
#include "keys/pkcs12_write.h"
#include "res/axml.h"
#include "res/res_values.h"
#include "zip/zip.h"

#include <cstdlib>
#include <system_error>

namespace apkweld {

namespace {

CommandOutcome outcome(int code, const std::string &message) {
    CommandOutcome o;
    o.exitCode = code;
    o.message = message;
    // One line: a detail that brings its own line break is joined to it.
    for (char &c : o.message)
        if (c == '\n' || c == '\r') c = ' ';
    return o;
}

// Puts ", " between items: {"a", "b"} gives "a, b", and an empty list gives "".
std::string joined(const std::vector<std::string> &items) {
    std::string out;
    for (const std::string &s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Tells a missing file from one that is there but cannot be read.
bool fileIsThere(const fs::path &file) {
    // With an error code, exists returns false instead of throwing when the file's state cannot be
    // found, so such a file is reported as missing.
    std::error_code ec;
    return fs::exists(file, ec);
}

} // namespace

CommandOutcome testKeystoreCommand(const fs::path &file, const std::string &alias,
                                   const std::string &password) {
    const std::string shown = displayPath(file);
    if (!fileIsThere(file)) return outcome(kExitNoSuchFile, "No such file: " + shown);
    Bytes bytes;
    std::error_code ec;
    // A directory exists but cannot be read as a keystore, so it is reported as unreadable rather
    // than missing.
    if (fs::is_directory(file, ec) || !readFile(file, bytes))
        return outcome(kExitNotReadable, "The file cannot be read: " + shown);
    SigningIdentity id;
    const KeystoreResult r = readKeystore(bytes, password, alias, id);
    // Each error the keystore reader reports maps to its own exit code; the cases that break out
    // of the switch share the not-readable message below, with the reader's detail when it gives
    // one.
    switch (r.error) {
    case KeystoreError::None:
        return outcome(kExitDone, "The key " + alias + " opens with this password: " +
                                      nameText(id.chain.front().subject));
    case KeystoreError::WrongPassword:
        return outcome(kExitWrongPassword, "The password does not open the keystore " + shown);
    case KeystoreError::KeyPassword:
        return outcome(kExitWrongPassword,
                       "The keystore " + shown + " opens, but the key " + alias +
                           " has a password of its own, which differs from the keystore's");
    case KeystoreError::NoKey:
        // An alias that is there but holds only a certificate gets its own code, apart from an
        // alias that is not there at all.
        if (r.certificateOnly)
            return outcome(kExitCertificateOnly,
                           "The alias " + alias + " of " + shown +
                               " is a certificate without a private key: it cannot sign");
        return outcome(kExitNoSuchAlias,
                       "There is no key " + alias + " in " + shown +
                           (r.aliases.empty() ? std::string("; it holds no entry")
                                              : "; its aliases: " + joined(r.aliases)));
    case KeystoreError::SeveralKeys: // only without an alias, which the command requires
    case KeystoreError::Unreadable:
    case KeystoreError::Unsupported:
    case KeystoreError::Damaged:
        break;
    }
    return outcome(kExitNotReadable, "Not a keystore apkweld can read (" +
                                         (r.detail.empty() ? std::string("unknown form") : r.detail) +
                                         "): " + shown);
}

CommandOutcome createKeystoreCommand(const KeystoreRequest &q) {
    const std::string shown = displayPath(q.file);
    // The arguments are checked before anything is looked up on disk, so a bad request ends with
    // the usage code even when the file exists.
    if (q.alias.empty()) return outcome(kExitUsage, "The alias is empty");
    if (q.password.empty()) return outcome(kExitUsage, "The keystore password is empty");
    // The same bounds as runCommand's --validity-days check, which also holds for callers that
    // fill a KeystoreRequest themselves.
    if (q.validityDays < 1 || q.validityDays > 100000)
        return outcome(kExitUsage, "The validity must be from 1 to 100000 days");
    Bytes name;
    std::string error;
    if (!parseDistinguishedName(q.distinguishedName, name, error))
        return outcome(kExitUsage, "The " + error.substr(4)); // "the distinguished name ..."
    // Checked before the key is generated; moveToNewName checks again at the end, as the file may
    // appear meanwhile.
    if (fileIsThere(q.file))
        return outcome(kExitFileExists, "The file exists already and is left as it is: " + shown);

    crypto::PrivateKey key;
    Certificate certificate;
    Bytes store;
    // The three steps run in order and stop at the first failure, which leaves its reason in
    // error.
    if (!crypto::generateKey(q.key, key, error) ||
        !makeSelfSignedCertificateForName(key, name, q.validityDays, certificate, error) ||
        !writePkcs12(key, {certificate}, q.alias, q.password, store, error))
        return outcome(kExitNotWritten, "The key cannot be made: " + error);

    // Written beside under a name of its own, then given its name in one
    // step: an interrupted run leaves no half keystore under the user's name.
    Bytes suffix(6);
    crypto::randomBytes(suffix.data(), suffix.size());
    std::string tag;
    static const char kHex[] = "0123456789abcdef";
    // Each random byte becomes two hex digits, high nibble first, so six bytes give twelve digits
    // and a name such as FILE.0a1b2c3d4e5f.part beside FILE.
    for (std::uint8_t b : suffix) tag += {kHex[b >> 4], kHex[b & 15]};
    fs::path part = q.file;
    part += "." + tag + ".part";
    // A failed write may leave part of the file, so it is removed before the failure is reported.
    if (!writeFile(part, store)) {
        std::error_code ec;
        fs::remove(part, ec);
        return outcome(kExitNotWritten, writeFailure(q.file));
    }
    const NewFileResult moved = moveToNewName(part, q.file);
    // On any failed move the part file is removed; a file that appeared under the name meanwhile
    // is reported as existing and is not replaced.
    if (moved != NewFileResult::Moved) {
        std::error_code ec;
        fs::remove(part, ec);
        if (moved == NewFileResult::Exists)
            return outcome(kExitFileExists,
                           "The file exists already and is left as it is: " + shown);
        return outcome(kExitNotWritten, "The keystore cannot be written: " + shown);
    }
    // Any key that is not RSA is reported as EC P-256.
    return outcome(kExitDone, "Keystore created: " + shown + " (key " + q.alias + ", " +
                                  (key.type() == crypto::PrivateKey::Type::Rsa
                                       ? "RSA " + std::to_string(key.bits())
                                       : std::string("EC P-256")) +
                                  ", " + nameText(certificate.subject) + ", " +
                                  std::to_string(q.validityDays) + " days)");
}

CommandOutcome manifestCommand(const fs::path &apk) {
    const std::string shown = displayPath(apk);
    if (!fileIsThere(apk)) return outcome(kExitNoSuchFile, "No such file: " + shown);
    Bytes bytes;
    if (!readFile(apk, bytes)) return outcome(kExitNotReadable, "The file cannot be read: " + shown);
    ZipArchive zip;
    const ZipResult opened = ZipArchive::view(bytes, zip);
    if (!opened) return outcome(kExitNotReadable, "Not an APK (" + opened.message + "): " + shown);
    const ZipEntry *entry = zip.find("AndroidManifest.xml");
    Bytes manifest;
    std::string error;
    if (!entry) return outcome(kExitNotReadable, "Not an APK (no AndroidManifest.xml): " + shown);
    if (!zip.read(*entry, manifest, error))
        return outcome(kExitNotReadable, "Not an APK (" + error + "): " + shown);
    AxmlDocument doc;
    const ResResult read = AxmlDocument::read(manifest, doc);
    // The root is looked for only when the read succeeded; a failed read and a root other than
    // manifest give the same message.
    AxmlNode *root = read ? doc.rootElement() : nullptr;
    if (!root || doc.string(root->name) != "manifest")
        return outcome(kExitNotReadable, "Not an APK (its manifest cannot be read): " + shown);
    // One attribute of the root element as text: a string value from the pool, a decimal or
    // hexadecimal integer in decimal (a versionCode stored as 0x1f4 prints as 500), otherwise the
    // raw string when the file keeps one, and "" when the attribute is absent.
    auto text = [&](const std::string &uri, const std::string &attr) -> std::string {
        AxmlAttribute *a = doc.findAttribute(*root, uri, attr);
        if (!a) return "";
        if (a->value.type == res::kTypeString) return doc.string(a->value.data);
        if (a->value.type == res::kTypeIntDec || a->value.type == res::kTypeIntHex)
            return std::to_string(a->value.data);
        if (a->raw != res::kNoIndex) return doc.string(a->raw);
        return "";
    };
    CommandOutcome o;
    // package has no namespace, hence the empty URI. The message holds three lines and is not
    // passed through outcome, which would join them; the exit code stays kExitDone.
    o.message = "package: " + text("", "package") +
                "\nversionName: " + text(kAndroidNamespace, "versionName") +
                "\nversionCode: " + text(kAndroidNamespace, "versionCode");
    return o;
}

int runCommand(const std::vector<std::string> &args,
               const std::function<void(const std::string &)> &write) {
    // -1 tells the caller the arguments are a build, not one of these commands.
    if (args.empty() || (args[0] != "keystore" && args[0] != "manifest")) return -1;
    auto usage = [&]() {
        write("usage: apkweld keystore test FILE --alias A\n"
              "       apkweld keystore create FILE --alias A --dname DN [--validity-days N] "
              "[--key rsa2048|rsa3072|ec-p256]\n"
              "       apkweld manifest APK\n"
              "The keystore password is read from " +
              std::string(kPasswordVariable) + ".\n");
        return static_cast<int>(kExitUsage);
    };
    CommandOutcome o;
    if (args[0] == "manifest") {
        if (args.size() != 2) return usage();
        o = manifestCommand(fs::u8path(args[1]));
    } else {
        if (args.size() < 3 || (args[1] != "test" && args[1] != "create")) return usage();
        KeystoreRequest q;
        q.file = fs::u8path(args[2]);
        bool haveAlias = false, haveName = false;
        // Options come in name-value pairs: an option without a value, an unknown option, or a
        // create-only option given to test ends with usage. A repeated option keeps its last
        // value.
        for (std::size_t i = 3; i < args.size(); ++i) {
            const std::string &a = args[i];
            if (i + 1 >= args.size()) return usage();
            const std::string &v = args[++i];
            if (a == "--alias") {
                q.alias = v, haveAlias = true;
            } else if (a == "--dname" && args[1] == "create") {
                q.distinguishedName = v, haveName = true;
            } else if (a == "--validity-days" && args[1] == "create") {
                char *end = nullptr;
                const long days = std::strtol(v.c_str(), &end, 10);
                // strtol must consume the whole string: "30d" stops at 'd' and is refused, as are
                // "" and numbers outside 1 to 100000.
                if (v.empty() || *end || days < 1 || days > 100000) return usage();
                q.validityDays = static_cast<int>(days);
            } else if (a == "--key" && args[1] == "create") {
                if (!crypto::keyKindFromName(v, q.key)) return usage();
            } else {
                return usage();
            }
        }
        if (!haveAlias || (args[1] == "create" && !haveName)) return usage();
        // The password is read only once the arguments are valid; an empty but set variable passes
        // here, and createKeystoreCommand refuses it itself.
        const char *password = std::getenv(kPasswordVariable);
        if (!password) {
            write("The keystore password is read from " + std::string(kPasswordVariable) +
                  ", which is not set\n");
            return kExitUsage;
        }
        q.password = password;
        o = args[1] == "test" ? testKeystoreCommand(q.file, q.alias, q.password)
                              : createKeystoreCommand(q);
    }
    // The line break is added here, as messages carry none at their end.
    write(o.message + "\n");
    return o.exitCode;
}

} // namespace apkweld
