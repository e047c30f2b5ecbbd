// Signing keystores: the credentials and identity the user enters, and the
// keytool runs that test an existing keystore or create a new one.
//
// The password reaches keytool through the environment variable
// kKeytoolPasswordVariable (-storepass:env / -keypass:env), set just before
// the run and cleared right after it, so that it never appears in a command
// line, in the runner's batch file or in the process list.
#pragma once

#include "device/command_line.h"
#include "device/command_runner.h"
#include "project/project.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace tansy {

inline constexpr const char* kKeytoolPasswordVariable = "TANSY_KEYTOOL_PASSWORD";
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
// keytool reads it as one value whatever the user typed (see
// distinguishedNameValue).
std::string distinguishedName(const KeystoreIdentity& identity);
// A text as a value of a distinguished name: "," "+" "=" ";" "<" ">" "#" and
// "\" behind a backslash; a double quote, a "%", control characters and
// every letter beyond ASCII as backslash and hexadecimal pairs of its UTF-8
// bytes (which keytool decodes), so that the value passes the command line
// and the console's code page unchanged.
std::string distinguishedNameValue(std::string_view text);

//--- keytool

// keytool -changealias on the temporary copy, the password from the environment.
CommandLine keystoreTestCommand(std::string_view alias);
// keytool -genkey of a 10000-day RSA key into fileName (no folder).
CommandLine keystoreCreateCommand(std::string_view fileName, std::string_view alias,
                                  const KeystoreIdentity& identity);

struct KeytoolSeams {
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
    kOpened,           // keytool opened the key with the alias and password
    kWrongCredentials, // keytool ran and refused them (or the file)
    kCopyFailed,       // the temporary copy could not be made: keytool did not run
    kNotRun,           // the runner refused the command: keytool did not run
    kToolFailed,       // something else than keytool answered (keytool missing)
};
struct KeystoreTest {
    KeystoreVerdict verdict = KeystoreVerdict::kNotRun;
    RunRefusal refusal = RunRefusal::kNone; // why, for kNotRun
    std::string folder;                     // the folder the command was for
    std::string output;                     // what was printed
};

// Whether keyAlias and keystorePassword open the key of keystorePath. The
// keystore itself is never touched: the test renames the alias in a copy,
// which is removed whatever happens. keytool's exit status decides: since
// Java 9 it warns about the JKS format on every success.
KeystoreTest testKeystore(const Project& project, const KeytoolSeams& seams);

struct KeystoreCreation {
    bool created = false;
    RunRefusal refusal = RunRefusal::kNone; // why keytool did not run
    std::string folder;                     // the folder keytool ran in
    std::string output;                     // what keytool printed
};
// Creates the keystore at path (a full file path) for the project's alias
// and password; created when keytool succeeded and the file exists.
KeystoreCreation createKeystore(const std::string& path, const Project& project,
                                const KeystoreIdentity& identity, const KeytoolSeams& seams);

// The advanced settings screen's label that says why keytool did not run
// ("XXX" standing for the folder, or for the output file that is in the way).
int keytoolRefusalLabel(RunRefusal refusal);
// That label's text with its "XXX" replaced.
std::string keytoolRefusalText(std::string_view label, RunRefusal refusal,
                               const std::string& folder);

// The folder of a path (with its trailing backslash) and the name after it.
std::string folderOfPath(const std::string& path);
std::string nameOfPath(const std::string& path);

} // namespace tansy
