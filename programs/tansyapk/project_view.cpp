/*
 * Renders a loaded project for tansyapk show in two forms that walk mostly the same fields in the
 * same order. projectText writes "Label: value" lines in the project's ANSI text. projectJson
 * writes one object through JsonWriter and converts every text field to UTF-8 first. Both share
 * the helpers that turn coded numbers into words, the declared permission list and the parsed list
 * of project files.
 */
#include "project_view.h"
#include "json_writer.h"

#include "analysis/permissions.h"
#include "common/text.h"
#include "platform/codepage.h"

namespace tansyapk {
namespace {

using tansy::Project;
using tansy::ProjectApp;
using tansy::ProjectConsole;

// connectionKind comes straight from the file; any value other than the three constants prints as
// unknown rather than failing.
const char* connectionName(int32_t kind) {
    switch (kind) {
    case tansy::kConnectionComputerFolder:
        return "computer folder";
    case tansy::kConnectionWifi:
        return "WiFi";
    case tansy::kConnectionUsb:
        return "USB";
    default:
        return "unknown";
    }
}

const char* fontSizeName(int32_t size) {
    // Only 1 and 2 are matched; every other value, 0 and negatives included, reads as large.
    return size == 1 ? "small" : size == 2 ? "medium" : "large";
}

const char* typefaceName(int32_t face) {
    // As with the font size, every value but 1 and 2 falls through to the last name, here serif.
    return face == 1 ? "monospace" : face == 2 ? "sans serif" : "serif";
}

const char* orientationName(int32_t orientation) {
    // Orientation codes run from 1 to 5; anything else, 0 included, is unknown rather than a
    // default.
    switch (orientation) {
    case 1:
        return "variable by sensors";
    case 2:
        return "landscape";
    case 3:
        return "reverse landscape";
    case 4:
        return "portrait";
    case 5:
        return "reverse portrait";
    default:
        return "unknown";
    }
}

// A long setting counts as on whenever it is nonzero, so 2 or -1 are on as well as 1.
bool on(const ProjectApp& app, tansy::LongField f) {
    return app.value(f) != 0;
}

// One project file entry: its path without the flag character, whether it is copied to the device
// storage, and whether it names a folder.
struct FileEntry {
    std::string path;
    bool copyToStorage, folder;
};

std::vector<FileEntry> fileEntries(const Project& project) {
    std::vector<FileEntry> out;
    if (!project.projectFiles) return out;
    // Each element is a flag character followed by the path: "1data/" gives data/, copied, a
    // folder, while "0a.bas" gives a.bas, not copied. Empty elements are skipped because
    // element[0] would not exist.
    for (const std::string& element : *project.projectFiles) {
        if (element.empty()) continue;
        out.push_back({element.substr(1), element[0] == '1', tansy::endsWith(element, "/")});
    }
    return out;
}

} // namespace

std::vector<std::string> declaredPermissions(const Project& project) {
    std::vector<std::string> out;
    // Unlike on(), a permission row counts only when its value is exactly 1. Names are upper-cased
    // in the ANSI code page.
    for (int row = 0; row < tansy::kPermissionCount; ++row)
        if (project.app.value(ProjectApp::permission(row)) == 1)
            out.push_back(tansy::ansiUpper(tansy::permissionNameOf(row)));
    return out;
}

std::string projectText(const Project& project) {
    const ProjectApp& app = project.app;
    const ProjectConsole& console = project.console;
    std::string out;
    auto line = [&out](const std::string& label, const std::string& value) {
        out += label + ": " + value + "\n";
    };
    auto yesNo = [](bool flag) { return std::string(flag ? "yes" : "no"); };
    line("App name", app.text(ProjectApp::appName));
    line("Version name", app.text(ProjectApp::versionName));
    line("Version code", app.text(ProjectApp::versionCode));
    line("Package", app.text(ProjectApp::packageName));
    line("App folder", app.text(ProjectApp::appFolder));
    line("Main program", app.text(ProjectApp::mainProgram));
    line("Icon", app.text(ProjectApp::iconPath));
    line("Program files from", connectionName(project.connectionKind));
    std::string permissions;
    for (const std::string& name : declaredPermissions(project))
        permissions += (permissions.empty() ? "" : ", ") + name;
    line("Permissions", permissions);
    line("Advanced settings", yesNo(on(app, ProjectApp::advancedSettings)));
    line("Create data folder", yesNo(on(app, ProjectApp::createDataDir)));
    line("Create databases folder", yesNo(on(app, ProjectApp::createDatabaseDir)));
    line("Start at boot", yesNo(on(app, ProjectApp::autoStart)));
    line("Hardware acceleration", yesNo(on(app, ProjectApp::hardwareAcceleration)));
    line("Encrypt programs", yesNo(on(app, ProjectApp::encryptSources)));
    // The stored message is shown only when showLoadingMessage is set; otherwise (none) is printed
    // even if text was stored.
    line("Loading message", on(app, ProjectApp::showLoadingMessage)
                                ? app.text(ProjectApp::loadingMessage)
                                : std::string("(none)"));
    line("Progress marker", app.text(ProjectApp::progressMarker));
    line("Console title", console.text(ProjectConsole::consoleTitle));
    line("Input prompt", console.text(ProjectConsole::inputPrompt));
    line("Console colours", "font " + console.text(ProjectConsole::fontColor) + ", background " +
                                console.text(ProjectConsole::backgroundColor) + ", empty " +
                                console.text(ProjectConsole::emptyColor));
    line("Console font", std::string(fontSizeName(console.value(ProjectConsole::fontSize))) + ", " +
                             typefaceName(console.value(ProjectConsole::fontTypeface)));
    line("Screen orientation", orientationName(console.value(ProjectConsole::screenOrientation)));
    line("Lined console", yesNo(console.value(ProjectConsole::linedConsole) != 0));
    line("Splash screen", yesNo(on(app, ProjectApp::splashDisplay)));
    // An empty splash image path means the picture carried in the program, shown as (default).
    line("Splash image", app.text(ProjectApp::splashImage).empty()
                             ? std::string("(default)")
                             : app.text(ProjectApp::splashImage));
    line("Splash colour", app.text(ProjectApp::splashColor));
    line("Splash time", std::to_string(app.value(ProjectApp::splashTime)) + " ms");
    const std::string keystore = app.text(ProjectApp::keystorePath);
    // With no keystore path the default certificate signs; the alias is added only when one is
    // set, e.g. "keystore my.jks, alias upload".
    line("Signing", keystore.empty() ? std::string("default certificate")
                                     : "keystore " + keystore +
                                           (app.text(ProjectApp::keyAlias).empty()
                                                ? std::string()
                                                : ", alias " + app.text(ProjectApp::keyAlias)));
    const std::vector<FileEntry> files = fileEntries(project);
    // The count line comes first, then one indented line per entry; folder entries are listed like
    // files, with their trailing slash.
    line("Files", std::to_string(files.size()));
    for (const FileEntry& f : files)
        out += "  " + f.path + (f.copyToStorage ? "  (copied to the device storage)" : "") + "\n";
    return out;
}

std::string projectJson(const Project& project) {
    using tansy::ansiToUtf8;
    const ProjectApp& app = project.app;
    const ProjectConsole& console = project.console;
    JsonWriter j;
    // Every project text passes through ansiToUtf8 because JsonWriter takes its strings as UTF-8;
    // fixed names such as those from connectionName go in directly.
    auto text = [&j](const char* name, const std::string& ansi) {
        j.key(name).value(ansiToUtf8(ansi));
    };
    j.beginObject();
    text("appName", app.text(ProjectApp::appName));
    text("versionName", app.text(ProjectApp::versionName));
    text("versionCode", app.text(ProjectApp::versionCode));
    text("packageName", app.text(ProjectApp::packageName));
    text("appFolder", app.text(ProjectApp::appFolder));
    text("mainProgram", app.text(ProjectApp::mainProgram));
    text("iconPath", app.text(ProjectApp::iconPath));
    j.key("connection").value(connectionName(project.connectionKind));
    j.key("permissions").beginArray();
    for (const std::string& name : declaredPermissions(project))
        j.value(name);
    j.endArray();
    j.key("advancedSettings").value(on(app, ProjectApp::advancedSettings));
    j.key("createDataDir").value(on(app, ProjectApp::createDataDir));
    j.key("createDatabaseDir").value(on(app, ProjectApp::createDatabaseDir));
    j.key("autoStart").value(on(app, ProjectApp::autoStart));
    j.key("hardwareAcceleration").value(on(app, ProjectApp::hardwareAcceleration));
    j.key("encryptSources").value(on(app, ProjectApp::encryptSources));
    j.key("showLoadingMessage").value(on(app, ProjectApp::showLoadingMessage));
    // Unlike the text form, the loading message is written whether or not it is shown, beside its
    // own showLoadingMessage flag.
    text("loadingMessage", app.text(ProjectApp::loadingMessage));
    text("progressMarker", app.text(ProjectApp::progressMarker));

    j.key("console").beginObject();
    text("title", console.text(ProjectConsole::consoleTitle));
    text("inputPrompt", console.text(ProjectConsole::inputPrompt));
    text("fontColor", console.text(ProjectConsole::fontColor));
    text("backgroundColor", console.text(ProjectConsole::backgroundColor));
    text("emptyColor", console.text(ProjectConsole::emptyColor));
    j.key("fontSize").value(fontSizeName(console.value(ProjectConsole::fontSize)));
    j.key("typeface").value(typefaceName(console.value(ProjectConsole::fontTypeface)));
    j.key("orientation").value(orientationName(console.value(ProjectConsole::screenOrientation)));
    j.key("lined").value(console.value(ProjectConsole::linedConsole) != 0);
    j.endObject();

    j.key("splash").beginObject();
    j.key("display").value(on(app, ProjectApp::splashDisplay));
    text("image", app.text(ProjectApp::splashImage));
    text("color", app.text(ProjectApp::splashColor));
    j.key("timeMs").value(app.value(ProjectApp::splashTime));
    j.endObject();

    j.key("signing").beginObject();
    const std::string keystore = app.text(ProjectApp::keystorePath);
    // The kind depends on the keystore path alone: empty gives default, anything else gives
    // keystore. An empty path and alias are still written as empty strings.
    j.key("certificate").value(keystore.empty() ? "default" : "keystore");
    text("keystore", keystore);
    text("alias", app.text(ProjectApp::keyAlias));
    j.endObject();

    j.key("files").beginArray();
    for (const FileEntry& f : fileEntries(project)) {
        j.beginObject();
        text("path", f.path);
        j.key("copyToStorage").value(f.copyToStorage);
        j.key("folder").value(f.folder);
        j.endObject();
    }
    j.endArray();
    j.endObject();
    // Every container is closed by here, so text() ends with a line break.
    return j.text();
}

} // namespace tansyapk
