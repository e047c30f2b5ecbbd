// The signing key: read from the user's keystore (JKS or PKCS#12) or from
// the default key of the tools folder, which is made once when missing.
//
// Keystores are outside input: every reader refuses what it does not
// understand and says what and where, and the password is checked (JKS
// integrity digest, PKCS#12 MAC) before any key is believed. The one
// password opens the store and its key, as the wizard makes them.
#pragma once

#include "crypto/crypto.h"
#include "crypto/x509.h"

#include <filesystem>
#include <string>
#include <vector>

namespace apkweld {

namespace fs = std::filesystem;

struct SigningIdentity {
    crypto::PrivateKey key;
    std::vector<Certificate> chain; // the signer's certificate first
};

enum class KeystoreError {
    None,
    Unreadable,    // the file cannot be read
    WrongPassword, // integrity check, MAC or key protection failed
    NoKey,         // no private key (or none by the alias asked for)
    SeveralKeys,   // more than one key and no alias to choose
    Unsupported,   // a keystore, but of a kind or protection not read here (JCEKS, ...)
    Damaged,       // not a keystore, or a broken one
};

struct KeystoreResult {
    KeystoreError error = KeystoreError::None;
    std::string message; // the user-facing text, as apkweld prints it
    std::string detail;  // what failed, for the line below the message
    std::size_t offset = 0;
    // When no key answers to the alias asked for: every alias the file
    // holds, and whether the one asked for names a certificate alone.
    std::vector<std::string> aliases;
    bool certificateOnly = false;
    explicit operator bool() const { return error == KeystoreError::None; }
};

// JKS (FEEDFEED) and PKCS#12 (PBES2 with PBKDF2 and AES or 3DES; the older
// PKCS#12 KDF with 3DES or RC2-40; MAC over SHA-1, SHA-256 or SHA-512).
// The keystore must hold one key, unless `alias` names one (case does not
// count, as in keytool).
KeystoreResult readKeystore(const Bytes &file, const std::string &password,
                            SigningIdentity &out);
KeystoreResult readKeystore(const Bytes &file, const std::string &password,
                            const std::string &alias, SigningIdentity &out);
// readKeystore on a file; the message names the file where the user must
// act on it, and ends with the detail on a line of its own.
KeystoreResult readKeystoreFile(const fs::path &file, const std::string &password,
                                SigningIdentity &out);

// The default key of the tools folder: cert.x509.pem + key.pk8 (unencrypted
// PKCS#8 DER); they must belong together.
KeystoreResult readDefaultKey(const fs::path &certPem, const fs::path &keyPk8,
                              SigningIdentity &out);
// Makes them when missing: RSA 2048, CN=Tansy APK, valid 10000 days,
// self-signed. Written beside under another name and moved into place, so a
// failure never leaves half a pair.
bool makeDefaultKey(const fs::path &certPem, const fs::path &keyPk8, std::string &error);

// Iterations of a key derivation above this are refused: a crafted keystore
// must not keep the builder busy for hours.
constexpr unsigned long kMaxKeystoreIterations =
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    4096;
#else
    10000000;
#endif

} // namespace apkweld
