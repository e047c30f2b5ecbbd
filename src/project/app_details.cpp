#include "project/app_details.h"

#include "project/names.h"

namespace tansy {

bool isAcceptableVersionText(std::string_view text) {
    if (text.find("..") != std::string_view::npos) return false;
    for (char c : text) {
        if (c != '.' && (c < '0' || c > '9')) return false;
    }
    return true;
}

VersionFilterResult filterVersionText(const std::string& lastAccepted, const std::string& typed) {
    if (isAcceptableVersionText(typed)) return {typed, false};
    return {lastAccepted, true};
}

std::string versionFromField(std::string text) {
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    if (!text.empty() && text.front() == '.') text.insert(0, "0");
    return text;
}

void fillDerivedDefaults(Project& project) {
    ProjectApp& app = project.app;
    ProjectConsole& console = project.console;
    const std::string name = app.text(ProjectApp::appName);
    if (app.text(ProjectApp::versionCode).empty()) {
        app.setText(ProjectApp::versionCode, defaultVersionCode(app.text(ProjectApp::versionName)));
    }
    if (app.text(ProjectApp::appFolder).empty()) {
        app.setText(ProjectApp::appFolder, projectBaseName(project));
    }
    if (app.text(ProjectApp::packageName).empty()) {
        app.setText(ProjectApp::packageName, defaultPackageName(project));
    }
    if (console.text(ProjectConsole::consoleTitle).empty()) {
        console.setText(ProjectConsole::consoleTitle, name + " Program Output");
    }
    if (console.text(ProjectConsole::inputPrompt).empty()) {
        console.setText(ProjectConsole::inputPrompt, name + " Text Input");
    }
}

VersionFilterResult filterVersionCodeText(const std::string& lastAccepted,
                                          const std::string& typed) {
    if (typed == lastAccepted) return {typed, false};
    for (char c : typed)
        if (c < '0' || c > '9') return {lastAccepted, true};
    return {typed, false};
}

IdentityProblem identityProblem(std::string_view appFolder, std::string_view packageName,
                                std::string_view versionCode) {
    if (appFolder.empty()) return {IdentityField::kAppFolder, kLabelAppFolderEmpty, ""};
    if (!isPlainFolderName(appFolder))
        return {IdentityField::kAppFolder, kLabelAppFolderNotPlain, std::string(appFolder)};
    int label = 0;
    switch (packageNameProblem(packageName)) {
    case PackageNameProblem::kNone:
        break;
    case PackageNameProblem::kEmpty:
        label = kLabelPackageEmpty;
        break;
    case PackageNameProblem::kOnePart:
        label = kLabelPackageOnePart;
        break;
    case PackageNameProblem::kEmptyPart:
        label = kLabelPackageEmptyPart;
        break;
    case PackageNameProblem::kPartStart:
        label = kLabelPackagePartStart;
        break;
    case PackageNameProblem::kBadCharacter:
        label = kLabelPackageBadCharacter;
        break;
    }
    if (label != 0) return {IdentityField::kPackageName, label, std::string(packageName)};
    if (!isValidVersionCode(versionCode))
        return {IdentityField::kVersionCode, kLabelVersionCode, std::string(versionCode)};
    return {};
}

} // namespace tansy
