// The certificate choice of the advanced settings screen: an existing
// keystore tested with keytool, or a new one created with it.
#include "dialogs/dialogs_win.h"

#include "config/install_layout.h"
#include "dialogs/dialog_frame_win.h"
#include "device/command_runner.h"
#include "platform/file_dialogs_win.h"
#include "project/certificates.h"
#include "project/project.h"
#include "ui/message_box_win.h"

namespace tansy {
namespace {

KeytoolSeams systemKeytoolSeams() {
    KeytoolSeams s;
    s.settingsFolder = installLayout().settingsFolder;
    s.copyFile = [](const std::string& from, const std::string& to) {
        return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    };
    s.deleteFile = [](const std::string& path) { DeleteFileA(path.c_str()); };
    s.fileExists = [](const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    s.setPassword = [](const std::string& value) {
        SetEnvironmentVariableA(kKeytoolPasswordVariable, value.empty() ? nullptr : value.c_str());
    };
    s.runCaptured = [](const CommandLine& command, const std::string& folder) {
        return runCaptured(command, folder);
    };
    return s;
}

bool endWithoutKeystore() {
    gProject.app.setText(ProjectApp::keystorePath, "");
    return false;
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
    const KeytoolSeams seams = systemKeytoolSeams();
    for (bool retry = false;; retry = true) {
        if (showCredentialsDialog(parent, retry) != 1) return endWithoutKeystore();
        if (testKeystore(gProject, seams)) return true;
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
        DeleteFileA(path.c_str());
    }
    if (showCredentialsDialog(parent, false) != 1) return endWithoutKeystore();
    fillIdentitySamples(keystoreIdentity());
    if (showIdentityDialog(parent) != 1) return endWithoutKeystore();

    const KeystoreCreation made =
        createKeystore(path, gProject, keystoreIdentity(), systemKeytoolSeams());
    if (made.created) {
        gProject.app.setText(ProjectApp::keystorePath, path);
        showMessageBox(parent, advancedLabel(60, "Your certificate has been successfuly created"),
                       title, MB_ICONINFORMATION);
        return true;
    }
    showMessageBox(parent,
                   advancedLabel(61, "There was a problem while attempting to create your "
                                     "certificate:") +
                       "\r" + made.output,
                   title, MB_ICONERROR);
    return endWithoutKeystore();
}

} // namespace tansy
