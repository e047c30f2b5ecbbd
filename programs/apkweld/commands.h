// apkweld's commands besides the build:
//   apkweld keystore test FILE --alias A
//   apkweld keystore create FILE --alias A --dname DN [--validity-days N]
//                                [--key rsa2048|rsa3072|ec-p256]
//   apkweld manifest APK
// The keystore password comes from APKWELD_KEYSTORE_PASSWORD alone, never
// from the command line. Each command prints one line and ends with an exit
// code of its own for each outcome, which the wizard acts on.
#pragma once

#include "crypto/key_generation.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace apkweld {

enum CommandExit : int {
    kExitDone = 0,
    kExitUsage = 2,            // arguments, distinguished name or password unusable
    kExitNoSuchFile = 3,       // the keystore or APK is not there
    kExitNotReadable = 4,      // not a keystore (APK) apkweld can read
    kExitWrongPassword = 5,    // the password does not open the keystore
    kExitNoSuchAlias = 6,      // no entry of that alias (the message lists the aliases)
    kExitCertificateOnly = 7,  // the alias names a certificate without a private key
    kExitFileExists = 8,       // create: the file is there already, and stays
    kExitNotWritten = 9,       // create: the key or the file could not be made
};

struct CommandOutcome {
    int exitCode = kExitDone;
    std::string message; // one line, no line break at the end
};

// Whether the key `alias` of the keystore opens with `password`. The file is
// only read.
CommandOutcome testKeystoreCommand(const std::filesystem::path &file, const std::string &alias,
                                   const std::string &password);

struct KeystoreRequest {
    std::filesystem::path file;
    std::string alias, distinguishedName, password;
    int validityDays = 10000;
    crypto::KeyKind key = crypto::KeyKind::Rsa2048;
};
// A new key pair and its self-signed certificate in a new PKCS#12 file.
// An existing file is never replaced; no partial file is left behind.
CommandOutcome createKeystoreCommand(const KeystoreRequest &request);

// The package name, versionName and versionCode of an APK's manifest, one
// "name: value" line each.
CommandOutcome manifestCommand(const std::filesystem::path &apk);

// The command line after "apkweld" when its first word is one of the
// commands above: runs it, writes its line through `write` and returns the
// exit code. -1 when the first word names none of them (a build).
int runCommand(const std::vector<std::string> &args,
               const std::function<void(const std::string &)> &write);

} // namespace apkweld
