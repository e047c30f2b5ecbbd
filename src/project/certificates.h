// Signing keystores: the credentials and identity the user enters, and the
// apkweld runs that test an existing keystore or create a new one (no Java
// needed: apkweld reads and writes keystores itself).
//
// The password reaches apkweld through the environment variable
// kKeystorePasswordVariable, the one the build hands it too, set just before
// the run and cleared right after it, so that it never appears in a command
// line, in the runner's batch file or in the process list.
#pragma once

#include "device/command_line.h"
#include "device/command_runner.h"
#include "project/build_script.h" // kKeystorePasswordVariable, the build's too
#include "project/project.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace tansy {

inline constexpr const char* kTemporaryKeystoreName = "tmpkeystore.jks";

//--- credentials

// Letters of either case, digits, "_", "$" and "#".
bool isAllowedKeystorePassword(std::string_view password);

enum class CredentialsVerdict {
    kAccepted,
    kEmpty,           // alias, password or confirmation empty
    kPasswordsDiffer, // password and confirmation differ
    kBadCharacters,   // outside the allowed set
    kTooLong,         // longer than kMaxKeystorePasswordLength
};
CredentialsVerdict checkCredentials(std::string_view alias, std::string_view password,
                                    std::string_view confirmation);

// The message for a password that is too long: the label's "XXX" replaced by
// the longest length.
std::string passwordTooLongText(std::string_view label);

//--- identity of a new keystore's owner, kept for the program run

struct KeystoreIdentity {
    // full name, organization, unit, city, state, country code
    std::array<std::string, 6> texts;
};
KeystoreIdentity& keystoreIdentity();

// Each empty text gets its sample value ("Sample Name", ...).
void fillIdentitySamples(KeystoreIdentity& identity);
// The identity dialog's OK: each field trimmed of blanks; an emptied field
// keeps the earlier value.
void applyIdentityFields(KeystoreIdentity& identity, const std::array<std::string, 6>& fields);
// "CN=..., OU=..., O=..., L=..., S=..., C=...", each text escaped so that
// apkweld reads it as one value whatever the user typed (see
// distinguishedNameValue).
std::string distinguishedName(const KeystoreIdentity& identity);
// A text as a value of a distinguished name: "," "+" "=" ";" "<" ">" "#" and
// "\" behind a backslash; a double quote, a "%", control characters and
// every letter beyond ASCII as backslash and hexadecimal pairs of its UTF-8
// bytes (which apkweld decodes), so that the value passes the command line
// and the console's code page unchanged.
std::string distinguishedNameValue(std::string_view text);

//--- apkweld keystore

// apkweld keystore test on the temporary copy, the password from the environment.
CommandLine keystoreTestCommand(std::string_view alias);
// apkweld keystore create of a 10000-day RSA 2048 key into fileName (no folder).
CommandLine keystoreCreateCommand(std::string_view fileName, std::string_view alias,
                                  const KeystoreIdentity& identity);

// apkweld's exit codes of the two commands.
enum KeystoreToolExit : int {
    kKeystoreOpened = 0,
    kKeystoreNoSuchFile = 3,
    kKeystoreNotReadable = 4,
    kKeystoreWrongPassword = 5,
    kKeystoreNoSuchAlias = 6,
    kKeystoreCertificateOnly = 7,
};

struct KeystoreSeams {
    std::string settingsFolder; // ends with a backslash
    std::function<bool(const std::string& from, const std::string& to)> copyFile;
    // True when the file is gone afterwards (or was not there).
    std::function<bool(const std::string& path)> deleteFile;
    std::function<bool(const std::string& path)> fileExists;
    // Sets the password variable; an empty value removes it.
    std::function<void(const std::string& value)> setPassword;
    std::function<CommandRun(const CommandLine& command, const std::string& folder)> run;
};

// What a keystore test found.
enum class KeystoreVerdict {
    kOpened,           // apkweld opened the key with the alias and password
    kWrongCredentials, // wrong password, no key of that alias, or a certificate alone
    kNotAKeystore,     // the file is no keystore apkweld reads (output says why)
    kCopyFailed,       // the temporary copy could not be made: apkweld did not run
    kNotRun,           // the runner refused the command: apkweld did not run
    kToolFailed,       // something else than apkweld answered (apkweld missing)
};
struct KeystoreTest {
    KeystoreVerdict verdict = KeystoreVerdict::kNotRun;
    RunRefusal refusal = RunRefusal::kNone; // why, for kNotRun
    std::string folder;                     // the folder the command was for
    std::string output;                     // what was printed
};

// Whether keyAlias and keystorePassword open the key of keystorePath. The
// test reads a copy in the settings folder (so that no path of the user's
// passes the command interpreter), which is removed whatever happens.
// apkweld's exit status decides, never what it printed.
KeystoreTest testKeystore(const Project& project, const KeystoreSeams& seams);

struct KeystoreCreation {
    bool created = false;
    RunRefusal refusal = RunRefusal::kNone; // why apkweld did not run
    std::string folder;                     // the folder apkweld ran in
    std::string output;                     // what apkweld printed
};
// Creates the keystore at path (a full file path) for the project's alias
// and password; created when apkweld succeeded and the file exists.
KeystoreCreation createKeystore(const std::string& path, const Project& project,
                                const KeystoreIdentity& identity, const KeystoreSeams& seams);

// The advanced settings screen's label that says why apkweld did not run
// ("XXX" standing for the folder, or for the output file that is in the way).
int keystoreRefusalLabel(RunRefusal refusal);
// That label's text with its "XXX" replaced.
std::string keystoreRefusalText(std::string_view label, RunRefusal refusal,
                                const std::string& folder);

// The folder of a path (with its trailing backslash) and the name after it.
std::string folderOfPath(const std::string& path);
std::string nameOfPath(const std::string& path);

} // namespace tansy
