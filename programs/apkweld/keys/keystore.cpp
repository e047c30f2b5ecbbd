/*
 * Turns a keystore file, or the default PEM certificate and PKCS#8 key, into a SigningIdentity:
 * one private key and its certificate chain. readKeystore looks at the first bytes and hands the
 * file to readJks or readPkcs12. failure builds every error result with the user-facing message
 * for its kind. keystore_detail also holds chooseKey, which picks one alias, and makeIdentity,
 * which pairs a decoded key with its certificates and orders the chain. readDefaultKey reads the
 * default pair, and makeDefaultKey creates it through .part files so that a half-written pair
 * never replaces a good one.
 */
#include "keys/keystore.h"

#include "keys/keystore_formats.h"
#include "crypto/distinguished_name.h"
#include "crypto/key_generation.h"
#include "crypto/self_signed.h"
#include "base/paths.h"
#include "base/platform.h"

#include <algorithm>
#include <cctype>

namespace apkweld {

namespace keystore_detail {

// Keeps `detail` and `offset` for the caller and picks the message by error kind. None leaves the
// message empty.
KeystoreResult failure(KeystoreError error, const std::string &detail, std::size_t offset) {
    KeystoreResult r;
    r.error = error;
    r.detail = detail;
    r.offset = offset;
    switch (error) {
    case KeystoreError::None:
        break;
    case KeystoreError::Unreadable:
        r.message = "The keystore cannot be read. Close any program that uses it and check that it "
                    "is still there, then build again.";
        break;
    case KeystoreError::WrongPassword:
        r.message = "The keystore password is wrong. Type the password the keystore was made "
                    "with (capitals count) in the app's signing details, then build again";
        break;
    case KeystoreError::NoKey:
        r.message = "The keystore holds no key to sign with. Choose a keystore with one key, then "
                    "build again";
        break;
    case KeystoreError::SeveralKeys:
        r.message = "The keystore holds several keys. Choose a keystore with one key, then build "
                    "again";
        break;
    case KeystoreError::Unsupported:
        r.message = "The keystore is of a kind apkweld cannot read. Convert it to PKCS12 with "
                    "keytool -importkeystore, then build again.";
        break;
    case KeystoreError::Damaged:
        r.message = "The file is not a keystore. Choose the keystore file again, then build again.";
        break;
    }
    return r;
}

namespace {

// Lowercases byte by byte in the C locale sense, so alias matching ignores case only for
// single-byte letters.
std::string lower(const std::string &s) {
    std::string out = s;
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// With no aliases the result is NoKey. With no requested alias there must be exactly one key; for
// example, aliases {"b", "a"} fail with detail "2 keys: a, b". A requested alias takes the first
// case-insensitive match, or fails with NoKey.
bool chooseKey(const std::vector<std::string> &aliases, const std::string &alias,
               std::size_t &index, KeystoreResult &result) {
    if (aliases.empty()) {
        result = failure(KeystoreError::NoKey, "the keystore holds only certificates");
        return false;
    }
    if (alias.empty()) {
        if (aliases.size() > 1) {
            std::vector<std::string> sorted = aliases;
            std::sort(sorted.begin(), sorted.end());
            std::string names;
            for (const auto &a : sorted) names += (names.empty() ? "" : ", ") + a;
            result = failure(KeystoreError::SeveralKeys, std::to_string(aliases.size()) +
                                                             " keys: " + names);
            return false;
        }
        index = 0;
        return true;
    }
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        if (lower(aliases[i]) == lower(alias)) {
            index = i;
            return true;
        }
    }
    result = failure(KeystoreError::NoKey, "no key is named " + alias);
    return false;
}

// Only a NoKey failure gets the list of names to choose from: the key aliases plus the certificate
// aliases not already among them, sorted. A SeveralKeys failure is returned unchanged.
bool chooseKey(const std::vector<std::string> &aliases,
               const std::vector<std::string> &certificateAliases, const std::string &alias,
               std::size_t &index, KeystoreResult &result) {
    if (chooseKey(aliases, alias, index, result)) return true;
    if (result.error != KeystoreError::NoKey) return false;
    result.aliases = aliases;
    for (const std::string &c : certificateAliases) {
        // Duplicates are found by exact comparison, while the test against the requested alias
        // below ignores case.
        if (std::find(aliases.begin(), aliases.end(), c) != aliases.end()) continue;
        result.aliases.push_back(c);
        if (!alias.empty() && lower(c) == lower(alias)) result.certificateOnly = true;
    }
    std::sort(result.aliases.begin(), result.aliases.end());
    // When the requested name belongs only to a certificate, `detail` is replaced with that
    // explanation.
    if (result.certificateOnly) result.detail = alias + " is a certificate without a private key";
    return false;
}

KeystoreResult makeIdentity(const Bytes &pkcs8, const std::vector<Bytes> &certificates,
                            bool keyPasswordChecked, SigningIdentity &out) {
    SigningIdentity id;
    std::string error;
    if (!crypto::PrivateKey::fromPkcs8(pkcs8, id.key, error)) {
        // The PKCS#8 of a wrong password is noise that happened to pass the padding check.
        if (!keyPasswordChecked) return failure(KeystoreError::WrongPassword, error);
        // Tells an unsupported key type or curve from damage by the text of fromPkcs8's error.
        const bool unsupported = error.find("is not RSA or EC") != std::string::npos ||
                                 error.find("not on the curve") != std::string::npos;
        return failure(unsupported ? KeystoreError::Unsupported : KeystoreError::Damaged, error);
    }
    std::vector<Certificate> certs;
    for (const Bytes &der : certificates) {
        Certificate c;
        if (!parseCertificate(der, c, error)) return failure(KeystoreError::Damaged, error);
        certs.push_back(std::move(c));
    }
    // certs.size() means "not found". The first certificate whose public key equals the key's
    // becomes the signer.
    std::size_t signer = certs.size();
    for (std::size_t i = 0; i < certs.size() && signer == certs.size(); ++i)
        if (certs[i].subjectPublicKeyInfo == id.key.subjectPublicKeyInfo()) signer = i;
    if (signer == certs.size())
        return failure(KeystoreError::Damaged,
                       certs.empty() ? "the key has no certificate"
                                     : "no certificate holds the public key of the key");
    std::vector<bool> used(certs.size(), false);
    id.chain.push_back(certs[signer]);
    used[signer] = true;
    // Follow the issuers as far as the keystore holds them.
    for (;;) {
        const Certificate &last = id.chain.back();
        if (last.issuer == last.subject) break;
        std::size_t next = certs.size();
        for (std::size_t i = 0; i < certs.size() && next == certs.size(); ++i)
            if (!used[i] && certs[i].subject == last.issuer) next = i;
        if (next == certs.size()) break;
        used[next] = true;
        id.chain.push_back(certs[next]);
    }
    out = std::move(id);
    // A default-constructed result is success; callers test it with its bool conversion, true
    // meaning success.
    return {};
}

// Returns bmpPassword's bytes without their last two. A result shorter than two bytes comes back
// unchanged.
Bytes utf16Password(const std::string &utf8) {
    Bytes b = crypto::bmpPassword(utf8);
    if (b.size() >= 2) b.resize(b.size() - 2);
    return b;
}

} // namespace keystore_detail

using namespace keystore_detail;

KeystoreResult readKeystore(const Bytes &file, const std::string &password,
                            SigningIdentity &out) {
    // An empty alias means the keystore must hold exactly one key.
    return readKeystore(file, password, "", out);
}

KeystoreResult readKeystore(const Bytes &file, const std::string &password,
                            const std::string &alias, SigningIdentity &out) {
    // The first four bytes, read big-endian, pick JKS or a refused JCEKS file. Otherwise a leading
    // DER SEQUENCE tag selects PKCS#12. Files shorter than four bytes skip the four-byte test.
    if (file.size() >= 4) {
        const std::uint32_t magic = static_cast<std::uint32_t>(file[0]) << 24 |
                                    static_cast<std::uint32_t>(file[1]) << 16 |
                                    static_cast<std::uint32_t>(file[2]) << 8 | file[3];
        if (magic == 0xfeedfeed) return readJks(file, password, alias, out);
        if (magic == 0xcececece) {
            KeystoreResult r = failure(KeystoreError::Unsupported, "a JCEKS keystore");
            r.message = "The keystore is a JCEKS keystore, which apkweld cannot read. Convert it "
                        "to PKCS12 with keytool -importkeystore -deststoretype PKCS12, then build "
                        "again.";
            return r;
        }
    }
    if (!file.empty() && file[0] == der::kSequence) return readPkcs12(file, password, alias, out);
    return failure(KeystoreError::Damaged, "neither JKS nor PKCS12");
}

KeystoreResult readKeystoreFile(const fs::path &file, const std::string &password,
                                SigningIdentity &out) {
    std::string text;
    KeystoreResult r;
    if (!readFile(file, text))
        r = failure(KeystoreError::Unreadable, "");
    else
        r = readKeystore(Bytes(text.begin(), text.end()), password, out);
    // Success is returned untouched. Failures get the file path, except WrongPassword and
    // SeveralKeys, and then the detail on a new line.
    if (r) return r;
    if (r.error != KeystoreError::WrongPassword && r.error != KeystoreError::SeveralKeys)
        r.message += " File: " + displayPath(file);
    if (!r.detail.empty()) r.message += "\n" + r.detail;
    return r;
}

//--- the default key -----------------------------------------------------------

namespace {

// Every default-key failure is reported as Damaged, with a message that names the file that could
// not be read.
KeystoreResult defaultKeyFailure(const fs::path &file, const std::string &detail) {
    KeystoreResult r = failure(KeystoreError::Damaged, detail);
    r.message = "The default certificate or key cannot be read. Install the program again, or "
                "delete cert.x509.pem and key.pk8 in the tools folder so that new ones are made, "
                "then build again. Not read: " +
                displayPath(file) + (detail.empty() ? "" : "\n" + detail);
    return r;
}

} // namespace

KeystoreResult readDefaultKey(const fs::path &certPem, const fs::path &keyPk8,
                              SigningIdentity &out) {
    std::string pem, key;
    // Each file is read and parsed on its own first so that the message blames the right one.
    if (!readFile(certPem, pem)) return defaultKeyFailure(certPem, "");
    if (!readFile(keyPk8, key)) return defaultKeyFailure(keyPk8, "");
    Bytes der;
    if (!pemToDer(pem, "CERTIFICATE", der))
        return defaultKeyFailure(certPem, "no PEM certificate in it");
    Certificate cert;
    std::string error;
    if (!parseCertificate(der, cert, error)) return defaultKeyFailure(certPem, error);
    const Bytes pkcs8(key.begin(), key.end());
    crypto::PrivateKey parsed;
    // `parsed` is not used afterwards; this parse only lets a bad key name keyPk8 rather than the
    // certificate.
    if (!crypto::PrivateKey::fromPkcs8(pkcs8, parsed, error))
        return defaultKeyFailure(keyPk8, error);
    // Both read: what is left to fail is their match, told by the certificate.
    KeystoreResult r = makeIdentity(pkcs8, {der}, true, out);
    if (!r) return defaultKeyFailure(certPem, r.detail);
    return r;
}

bool makeDefaultKey(const fs::path &certPem, const fs::path &keyPk8, std::string &error) {
    crypto::PrivateKey key;
    Certificate cert;
    std::string why;
    // The same key and certificate as "apkweld keystore create" makes.
    Bytes name;
    // The three steps run in order and the first to fail stops the rest, with `why` holding its
    // reason.
    if (!parseDistinguishedName("CN=Tansy APK", name, why) ||
        !crypto::generateKey(crypto::KeyKind::Rsa2048, key, why) ||
        !makeSelfSignedCertificateForName(key, name, 10000, cert, why)) {
        error = "The default certificate cannot be made: " + why;
        return false;
    }
    // The .part names are the full target paths with ".part" appended, so key.pk8 becomes
    // key.pk8.part beside it.
    fs::path keyPart = keyPk8, certPart = certPem;
    keyPart += ".part";
    certPart += ".part";
    const Bytes &pk8 = key.pkcs8();
    std::error_code ec;
    // The key goes last: a pair is complete only when both are in place, and
    // a certificate without its key is made again on the next build.
    // The key is for the owner's eyes only; the file is made private while
    // still empty, before the key goes in.
    bool ok = writeFile(keyPart, "");
    if (ok) {
        fs::permissions(keyPart, fs::perms::owner_read | fs::perms::owner_write, ec);
        ok = !ec;
    }
    // The steps short-circuit, so a failed write skips both replacements. The certificate replaces
    // its target before the key does, so a new key only ever arrives after its certificate.
    ok = ok && writeFile(keyPart, std::string(pk8.begin(), pk8.end())) &&
                    writeFile(certPart, derToPem(cert.der, "CERTIFICATE")) &&
                    replaceFile(certPart, certPem) && replaceFile(keyPart, keyPk8);
    // Both .part files are removed on failure; a target already replaced stays as it is.
    if (!ok) {
        fs::remove(keyPart, ec);
        fs::remove(certPart, ec);
        error = "The default certificate cannot be stored in " +
                displayPath(certPem.parent_path());
        return false;
    }
    return true;
}

} // namespace apkweld
