/*
 * Checks the typed keystore credentials, keeps and escapes the owner identity, and builds
 * apkweld's keystore test and create command lines. testKeystore and createKeystore run those
 * commands through the KeystoreSeams callbacks, set the password only around each run, and judge
 * apkweld by its exit status. The remaining helpers word runner refusals and split paths.
 */
#include "project/certificates.h"

#include "common/text.h"
#include "platform/codepage.h"
#include "project/password_field.h"

namespace tansy {

bool isAllowedKeystorePassword(std::string_view password) {
    // The loop lowercases first, so upper-case letters pass: "Ab_9" passes, while "a-b" fails on
    // "-".
    static constexpr std::string_view kAllowed = "0123456789abcdefghijklmnopqrstuvwxyz_$#";
    for (char c : ansiLower(password)) {
        if (kAllowed.find(c) == std::string_view::npos) return false;
    }
    return true;
}

CredentialsVerdict checkCredentials(std::string_view alias, std::string_view password,
                                    std::string_view confirmation) {
    // Only the first failing check is reported, so a mismatched confirmation is reported before
    // bad characters.
    if (alias.empty() || password.empty() || confirmation.empty()) {
        return CredentialsVerdict::kEmpty;
    }
    if (password != confirmation) return CredentialsVerdict::kPasswordsDiffer;
    if (!isAllowedKeystorePassword(password)) return CredentialsVerdict::kBadCharacters;
    // The project file keeps the password protected in a 260-byte field,
    // which a longer one would not fit.
    if (password.size() > kMaxKeystorePasswordLength) return CredentialsVerdict::kTooLong;
    return CredentialsVerdict::kAccepted;
}

std::string passwordTooLongText(std::string_view label) {
    return replaceAll(label, "XXX", std::to_string(kMaxKeystorePasswordLength));
}

KeystoreIdentity& keystoreIdentity() {
    // One identity for the whole program run, so the dialog shows what was typed before.
    static KeystoreIdentity identity;
    return identity;
}

void fillIdentitySamples(KeystoreIdentity& identity) {
    static const char* const kSamples[6] = {"Sample Name", "Sample Company Inc.", "Purchasing",
                                            "Palo Alto",   "California",          "CH"};
    for (size_t i = 0; i < identity.texts.size(); ++i) {
        // Only empty texts take a sample; the samples follow the order of texts, index for index.
        if (identity.texts[i].empty()) identity.texts[i] = kSamples[i];
    }
}

void applyIdentityFields(KeystoreIdentity& identity, const std::array<std::string, 6>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string value = trimBlanks(fields[i]);
        if (!value.empty()) identity.texts[i] = value;
    }
}

std::string distinguishedNameValue(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The text is converted to UTF-8 first, so a character beyond ASCII is escaped byte by byte:
    // "é" becomes "\C3\A9".
    for (char c : ansiToUtf8(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        // These separator characters stay readable, escaped by a plain backslash: "a,b" becomes
        // "a\,b".
        if (std::string_view(",+=;<>#").find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F || c == '"' || c == '%' || c == '\\') {
            // A backslash too: escaped by another one it could stand right
            // before the closing quote, which the program's argument parser
            // would then take for a quote of the value.
            out += '\\';
            // High nibble then low nibble: the double quote 0x22 becomes "\22" and "%" 0x25
            // becomes "\25".
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string distinguishedName(const KeystoreIdentity& identity) {
    const auto& t = identity.texts;
    auto v = [](const std::string& text) { return distinguishedNameValue(text); };
    // texts holds organization at index 1 and unit at index 2, so OU takes t[2] and O takes t[1].
    return "CN=" + v(t[0]) + ", OU=" + v(t[2]) + ", O=" + v(t[1]) + ", L=" + v(t[3]) +
           ", S=" + v(t[4]) + ", C=" + v(t[5]);
}

CommandLine keystoreTestCommand(std::string_view alias) {
    CommandLine command("apkweld keystore test ");
    // The fixed temporary name is relative to the run's folder, where testKeystore puts the copy.
    command.fixed(kTemporaryKeystoreName).fixed(" --alias ").quoted(alias);
    return command;
}

CommandLine keystoreCreateCommand(std::string_view fileName, std::string_view alias,
                                  const KeystoreIdentity& identity) {
    CommandLine command("apkweld keystore create ");
    command.quoted(fileName).fixed(" --alias ").quoted(alias);
    command.fixed(" --dname ").quoted(distinguishedName(identity));
    command.fixed(" --validity-days 10000 --key rsa2048");
    return command;
}

namespace {

// Runs apkweld with the password in the environment for that run only.
CommandRun runWithPassword(const CommandLine& command, const std::string& folder,
                           const std::string& password, const KeystoreSeams& seams) {
    // The password is cleared right after the run returns, whatever its result, so the variable is
    // set only while apkweld runs.
    seams.setPassword(password);
    CommandRun run = seams.run(command, folder);
    seams.setPassword("");
    return run;
}

// Only the exit code is mapped; every code not listed counts as kToolFailed.
KeystoreVerdict verdictOf(int exitCode) {
    switch (exitCode) {
    case kKeystoreOpened:
        return KeystoreVerdict::kOpened;
    case kKeystoreWrongPassword:
    case kKeystoreNoSuchAlias:
    case kKeystoreCertificateOnly:
        return KeystoreVerdict::kWrongCredentials;
    case kKeystoreNoSuchFile:
    case kKeystoreNotReadable:
        return KeystoreVerdict::kNotAKeystore;
    default:
        // A command interpreter that cannot find apkweld ends otherwise (9009).
        return KeystoreVerdict::kToolFailed;
    }
}

} // namespace

KeystoreTest testKeystore(const Project& project, const KeystoreSeams& seams) {
    KeystoreTest test;
    test.folder = seams.settingsFolder;
    const std::string copy = seams.settingsFolder + kTemporaryKeystoreName;
    // A leftover copy is removed first, so a failed copy cannot leave an old keystore to test.
    seams.deleteFile(copy);
    if (!seams.copyFile(project.app.text(ProjectApp::keystorePath), copy)) {
        test.verdict = KeystoreVerdict::kCopyFailed;
    } else {
        const CommandRun run = runWithPassword(
            keystoreTestCommand(project.app.text(ProjectApp::keyAlias)), seams.settingsFolder,
            project.app.text(ProjectApp::keystorePassword), seams);
        test.refusal = run.refusal;
        test.output = run.output;
        // A refused run has no exit code worth reading, so it gives kNotRun; refusal and output
        // are kept either way.
        test.verdict = run.ran() ? verdictOf(run.exitCode) : KeystoreVerdict::kNotRun;
    }
    // Reached on both branches, so the copy holding the user's key never stays behind.
    seams.deleteFile(copy);
    return test;
}

KeystoreCreation createKeystore(const std::string& path, const Project& project,
                                const KeystoreIdentity& identity, const KeystoreSeams& seams) {
    KeystoreCreation result;
    const CommandLine command =
        keystoreCreateCommand(nameOfPath(path), project.app.text(ProjectApp::keyAlias), identity);
    const CommandRun run = runWithPassword(command, folderOfPath(path),
                                           project.app.text(ProjectApp::keystorePassword), seams);
    result.refusal = run.refusal;
    // When the runner reports no folder, the folder of path stands in, so the refusal text still
    // names one.
    result.folder = run.folder.empty() ? folderOfPath(path) : run.folder;
    result.output = run.output;
    // Exit code 0 alone is not enough; the file must also exist at path.
    result.created = run.ran() && run.exitCode == 0 && seams.fileExists(path);
    return result;
}

int keystoreRefusalLabel(RunRefusal refusal) {
    switch (refusal) {
    case RunRefusal::kUnsafeValue:
        return 89;
    case RunRefusal::kUnsafeFolder:
        return 90;
    case RunRefusal::kNotInConsolePage:
        return 91;
    case RunRefusal::kStaleOutput:
        return 92;
    case RunRefusal::kScriptNotWritten:
        return 93;
    case RunRefusal::kNotStarted:
        return 94;
    case RunRefusal::kFolderBusy:
        return 95;
    case RunRefusal::kNone:
        break;
    }
    return 0;
}

std::string keystoreRefusalText(std::string_view label, RunRefusal refusal,
                                const std::string& folder) {
    // For stale output the label names the dump.txt file in the folder that is in the way;
    // otherwise it names the folder itself.
    const std::string named = refusal == RunRefusal::kStaleOutput ? folder + "dump.txt" : folder;
    return replaceAll(label, "XXX", named);
}

std::string folderOfPath(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    // Both separators count and the last one wins: "C:\keys\a.jks" gives "C:\keys\"; a bare name
    // gives an empty folder.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string nameOfPath(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace tansy
