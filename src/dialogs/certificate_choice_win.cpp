// The certificate choice of the advanced settings screen: an existing
// keystore tested by apkweld, or a new one created by it.
#include "dialogs/dialogs_win.h"

#include "config/install_layout.h"
#include "common/text.h"
#include "dialogs/dialog_frame_win.h"
#include "device/command_runner.h"
#include "platform/file_dialogs_win.h"
#include "project/certificates.h"
#include "project/project.h"
#include "ui/message_box_win.h"

namespace tansy {
namespace {

KeystoreSeams systemKeystoreSeams() {
    KeystoreSeams s;
    s.settingsFolder = installLayout().settingsFolder;
    s.copyFile = [](const std::string& from, const std::string& to) {
        return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    };
    s.deleteFile = [](const std::string& path) {
        return DeleteFileA(path.c_str()) != 0 ||
               GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    };
    s.fileExists = [](const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    s.setPassword = [](const std::string& value) {
        SetEnvironmentVariableA(kKeystorePasswordVariable, value.empty() ? nullptr : value.c_str());
    };
    s.run = [](const CommandLine& command, const std::string& folder) {
        return runCommand(command, folder);
    };
    return s;
}

bool endWithoutKeystore() {
    gProject.app.setText(ProjectApp::keystorePath, "");
    return false;
}

// Why apkweld did not run, in the user's language.
std::string refusalText(RunRefusal refusal, const std::string& folder) {
    // In label order, 89 to 95.
    static const char* const kBuiltIn[] = {
        "The alias or the file name holds a character that cannot be passed to apkweld: a "
        "double quote or %.",
        "The folder holds a character that cannot be passed to apkweld (a double quote or %): XXX",
        "The alias, the file name or the folder holds a letter that the command interpreter "
        "cannot read (it is not in the console's code page): XXX",
        "A file left by an earlier run cannot be removed: XXX",
        "No file can be written in this folder: XXX",
        "The command interpreter could not be started.",
        "Another command is still running in this folder: XXX",
    };
    const int label = keystoreRefusalLabel(refusal);
    if (label == 0) return {};
    return keystoreRefusalText(advancedLabel(label, kBuiltIn[label - 89]), refusal, folder);
}

// The keystore test did not say whether the alias and password fit: the
// user is told why instead of being asked again.
void showUntested(HWND parent, const KeystoreTest& test, const std::string& keystore) {
    std::string why;
    switch (test.verdict) {
    case KeystoreVerdict::kCopyFailed:
        why = replaceAll(
                  advancedLabel(88, "The certificate file could not be copied for the test to XXX"),
                  "XXX", test.folder + kTemporaryKeystoreName) +
              "\r" + keystore;
        break;
    case KeystoreVerdict::kNotRun:
        why = refusalText(test.refusal, test.folder);
        break;
    case KeystoreVerdict::kNotAKeystore:
        // apkweld's own line says what the file is not (of the copy it
        // read); the user's file is named after it.
        why = test.output.substr(0, test.output.find_first_of("\r\n")) + "\r" + keystore;
        break;
    default:
        why = advancedLabel(86, "apkweld did not answer as expected:") + "\r" + test.output;
        break;
    }
    showMessageBox(parent, advancedLabel(85, "The certificate could not be tested:") + "\r" + why,
                   certificateTitle(), MB_ICONERROR);
}

} // namespace

std::string certificateTitle() {
    std::string title = advancedLabel(12, "Certificate");
    while (!title.empty() && (title.back() == ' ' || title.back() == ':'))
        title.pop_back();
    return title;
}

bool useAnotherKeystore(HWND parent) {
    FileDialogRequest request;
    request.owner = parent;
    request.title = advancedLabel(26, "Use another one");
    request.filters = {{"All files", "*.*"}};
    const std::string path = chooseFile(request);
    if (path.empty()) return endWithoutKeystore();
    gProject.app.setText(ProjectApp::keystorePath, path);
    const KeystoreSeams seams = systemKeystoreSeams();
    bool retry = false;
    for (;;) {
        if (showCredentialsDialog(parent, retry) != 1) return endWithoutKeystore();
        const KeystoreTest test = testKeystore(gProject, seams);
        if (test.verdict == KeystoreVerdict::kOpened) return true;
        retry = test.verdict == KeystoreVerdict::kWrongCredentials;
        if (retry) continue;
        showUntested(parent, test, path);
        // Only an alias that cannot be passed on is the user's to change.
        if (test.verdict != KeystoreVerdict::kNotRun || test.refusal != RunRefusal::kUnsafeValue)
            return endWithoutKeystore();
    }
}

bool createNewKeystore(HWND parent) {
    FileDialogRequest request;
    request.owner = parent;
    request.save = true;
    request.filters = {{"Java Keystore", "*.jks"}};
    request.defaultExtension = "jks";
    request.proposedName = gProject.app.text(ProjectApp::appName) + ".jks";
    const std::string path = chooseFile(request);
    if (path.empty()) return endWithoutKeystore();
    const std::string title = certificateTitle();
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::string question =
            path + "\r" + advancedLabel(59, "A file with this name already exists. Replace?");
        if (showMessageBox(parent, question, title, MB_YESNOCANCEL | MB_ICONQUESTION) != 1) {
            return endWithoutKeystore();
        }
        // A read-only or locked keystore stays: apkweld never writes over
        // a file, so creating would then fail.
        if (!systemKeystoreSeams().deleteFile(path)) {
            showMessageBox(parent,
                           replaceAll(advancedLabel(87, "This file cannot be replaced: it is "
                                                        "read-only or in use by another "
                                                        "program. Choose another name, or make "
                                                        "the file writable first: XXX"),
                                      "XXX", path),
                           title, MB_ICONERROR);
            return endWithoutKeystore();
        }
    }
    if (showCredentialsDialog(parent, false) != 1) return endWithoutKeystore();
    fillIdentitySamples(keystoreIdentity());
    if (showIdentityDialog(parent) != 1) return endWithoutKeystore();

    const KeystoreCreation made =
        createKeystore(path, gProject, keystoreIdentity(), systemKeystoreSeams());
    if (made.created) {
        gProject.app.setText(ProjectApp::keystorePath, path);
        showMessageBox(parent, advancedLabel(60, "Your certificate has been successfuly created"),
                       title, MB_ICONINFORMATION);
        return true;
    }
    const std::string why =
        made.refusal != RunRefusal::kNone ? refusalText(made.refusal, made.folder) : made.output;
    showMessageBox(parent,
                   advancedLabel(61, "There was a problem while attempting to create your "
                                     "certificate:") +
                       "\r" + why,
                   title, MB_ICONERROR);
    return endWithoutKeystore();
}

} // namespace tansy
