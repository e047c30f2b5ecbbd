#include "project/certificates.h"

#include "common/text.h"
#include "project/password_field.h"

namespace tansy {

bool isAllowedKeystorePassword(std::string_view password) {
    static constexpr std::string_view kAllowed = "0123456789abcdefghijklmnopqrstuvwxyz_$#";
    for (char c : ansiLower(password)) {
        if (kAllowed.find(c) == std::string_view::npos) return false;
    }
    return true;
}

CredentialsVerdict checkCredentials(std::string_view alias, std::string_view password,
                                    std::string_view confirmation) {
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

std::string passwordTooLongText() {
    return "Certificate passwords can be at most " + std::to_string(kMaxKeystorePasswordLength) +
           " characters long";
}

KeystoreIdentity& keystoreIdentity() {
    static KeystoreIdentity identity;
    return identity;
}

void fillIdentitySamples(KeystoreIdentity& identity) {
    static const char* const kSamples[6] = {"Sample Name", "Sample Company Inc.", "Purchasing",
                                            "Palo Alto",   "California",          "CH"};
    for (size_t i = 0; i < identity.texts.size(); ++i) {
        if (identity.texts[i].empty()) identity.texts[i] = kSamples[i];
    }
}

void applyIdentityFields(KeystoreIdentity& identity, const std::array<std::string, 6>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string value = trimBlanks(fields[i]);
        if (!value.empty()) identity.texts[i] = value;
    }
}

std::string distinguishedName(const KeystoreIdentity& identity) {
    const auto& t = identity.texts;
    std::string dn = "CN=" + t[0] + ", OU=" + t[2] + ", O=" + t[1] + ", L=" + t[3] + ", S=" + t[4] +
                     ", C=" + t[5];
    return replaceAll(dn, "\"", "");
}

CommandLine keystoreTestCommand(std::string_view alias) {
    CommandLine command("keytool -changealias -keystore ");
    command.fixed(kTemporaryKeystoreName).fixed(" -alias ").quoted(alias);
    command.fixed(" -destalias appbuilderadmin -storepass:env ")
        .fixed(kKeytoolPasswordVariable)
        .fixed(" -keypass:env ")
        .fixed(kKeytoolPasswordVariable);
    return command;
}

CommandLine keystoreCreateCommand(std::string_view fileName, std::string_view alias,
                                  const KeystoreIdentity& identity) {
    CommandLine command("keytool -genkey -keyalg RSA -keystore ");
    command.quoted(fileName).fixed(" -alias ").quoted(alias);
    command.fixed(" -storepass:env ")
        .fixed(kKeytoolPasswordVariable)
        .fixed(" -keypass:env ")
        .fixed(kKeytoolPasswordVariable);
    command.fixed(" -validity 10000 -dname ").quoted(distinguishedName(identity));
    return command;
}

namespace {

// Runs keytool with the password in the environment for that run only.
std::string runWithPassword(const CommandLine& command, const std::string& folder,
                            const std::string& password, const KeytoolSeams& seams) {
    if (!command.isSafe()) {
        return "The alias, the file name or the identity holds a character that cannot be "
               "passed to keytool (\" or %).";
    }
    seams.setPassword(password);
    std::string output = seams.runCaptured(command, folder);
    seams.setPassword("");
    return output;
}

} // namespace

bool testKeystore(const Project& project, const KeytoolSeams& seams) {
    const std::string copy = seams.settingsFolder + kTemporaryKeystoreName;
    seams.deleteFile(copy);
    bool opened = false;
    if (seams.copyFile(project.app.text(ProjectApp::keystorePath), copy)) {
        const std::string output = runWithPassword(
            keystoreTestCommand(project.app.text(ProjectApp::keyAlias)), seams.settingsFolder,
            project.app.text(ProjectApp::keystorePassword), seams);
        opened = output.empty();
    }
    seams.deleteFile(copy);
    return opened;
}

KeystoreCreation createKeystore(const std::string& path, const Project& project,
                                const KeystoreIdentity& identity, const KeytoolSeams& seams) {
    KeystoreCreation result;
    const CommandLine command =
        keystoreCreateCommand(nameOfPath(path), project.app.text(ProjectApp::keyAlias), identity);
    result.output = runWithPassword(command, folderOfPath(path),
                                    project.app.text(ProjectApp::keystorePassword), seams);
    result.created = seams.fileExists(path);
    return result;
}

std::string folderOfPath(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string nameOfPath(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace tansy
