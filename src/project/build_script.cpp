/*
 * Composes the XML build script that apkweld follows, and writes it as UTF-8 with a byte order
 * mark. composeBuildScript appends its sections in a fixed order through ScriptLines, which
 * indents with tabs and ends each line with CR LF. Values taken from the project pass through
 * escapeXml. The helpers also derive the names that the script and the app share: asset targets
 * with "nuv-basic" renamed to the app folder, the load list of flagged files, and the resource
 * screen's lists built from projectFiles. Each projectFiles element is a one-character flag
 * followed by a path; a trailing "/" marks a folder.
 */
#include "project/build_script.h"

#include "project/permission_table.h"
#include "project/names.h"
#include "common/text.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace tansy {
namespace {

// Collects the script's lines: tabs, text, CR LF.
class ScriptLines {
  public:
    // tabs must not be negative: it is cast to size_t, so -1 would ask for a huge count of tabs.
    void add(int tabs, std::string_view text) {
        out_.append(static_cast<size_t>(tabs), '\t');
        out_.append(text);
        out_.append("\r\n");
    }
    void blank() { out_.append("\r\n"); }
    // Moves the text out and leaves the collector's string in a valid but unspecified state, so it
    // is called once, at the end.
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

// Drops the flag character that starts every projectFiles element; an empty element stays empty.
std::string withoutFlag(const std::string& element) {
    return element.empty() ? std::string() : element.substr(1);
}

// The part after the last "/", e.g. "nuv-basic/source/game.bas" gives "game.bas"; a name with no
// slash is returned whole.
std::string programFileName(const std::string& mainProgram) {
    const size_t slash = mainProgram.rfind('/');
    return slash == std::string::npos ? mainProgram : mainProgram.substr(slash + 1);
}

// Used as the splash picture's extension, e.g. "c:\pics\logo.png" gives "png"; a text of three
// characters or fewer stays whole.
std::string lastThree(const std::string& text) {
    return text.size() <= 3 ? text : text.substr(text.size() - 3);
}

// 1 gives Small, 2 gives Medium, and any other value gives Large.
const char* fontName(int32_t fontSize) {
    return fontSize == 1 ? "Small" : fontSize == 2 ? "Medium" : "Large";
}

// 1 gives MS, 2 gives SS, and any other value gives S.
const char* faceName(int32_t typeface) {
    return typeface == 1 ? "MS" : typeface == 2 ? "SS" : "S";
}

// Shorthands for the line texts: an escaped value, a string value setter.
std::string v(std::string_view value) {
    return escapeXml(value);
}

// Only the value is escaped; the name is written as given.
std::string setValue(std::string_view name, std::string_view value) {
    return "<set_xml_value name=\"" + std::string(name) + "\" value=\"" + v(value) + "\" />";
}

// The key sits unescaped inside a single-quoted tag attribute; only the value is escaped.
std::string setDefault(std::string_view key, std::string_view value) {
    return "<set_attribute_value tag='android:key=\"" + std::string(key) +
           "\"' attribute=\"android:defaultValue\" value=\"" + v(value) + "\" />";
}

void addFileCopies(ScriptLines& s, const Project& project) {
    const ProjectApp& app = project.app;
    const std::string appFolder = app.text(ProjectApp::appFolder);
    const std::string packageName = app.text(ProjectApp::packageName);
    const bool encrypt = app.value(ProjectApp::encryptSources) != 0;
    // Each copy line may be followed by an encrypt line on the copied target, with the package
    // name as the password.
    auto copy = [&](const std::string& path, bool encryptIt) {
        const std::string target = targetPathOf(path, appFolder);
        s.add(1, "<copy_file source=\"" + v(path) + "\" target=\"" + v(target) + "\" />");
        if (encryptIt)
            s.add(1, "<encrypt_file source=\"" + v(target) + "\" password=\"" + v(packageName) +
                         "\" />");
    };

    s.add(1, "<!-- Copy program source (main .bas + include files) and resources -->");
    // Comes before every copy line, so the copies land in a folder that has just been deleted.
    s.add(1, "<delete_folder source=\"assets\" />");
    // The main program is encrypted whenever source encryption is on.
    copy(app.text(ProjectApp::mainProgram), encrypt);
    if (project.projectFiles) {
        for (const std::string& element : *project.projectFiles) {
            // Folder elements (trailing "/") get no copy line.
            if (endsWith(element, "/")) continue;
            const std::string path = withoutFlag(element);
            // Other files are encrypted only when their path holds "/source/".
            copy(path, encrypt && path.find("/source/") != std::string::npos);
        }
    }
    s.blank();
}

void addSplashAndIcon(ScriptLines& s, const ProjectApp& app, const ScriptFolders& folders) {
    s.add(1, "<!-- Change app splash screen -->");
    s.add(1, "<delete_file source=\"res/drawable/splash.png\" />");
    const std::string splashImage = app.text(ProjectApp::splashImage);
    // Three cases. With no splash shown, the dummy file that writeBuildScript touches in TEMP is
    // copied to a target with no extension. A chosen picture keeps its last three characters as
    // extension. Otherwise the default picture is copied as splash.jpg.
    if (app.value(ProjectApp::splashDisplay) == 0)
        s.add(1, "<copy_file source=\"" + v(folders.tempFolder + "\\dummy") +
                     "\" target=\"res/drawable/splash.\" />");
    else if (!splashImage.empty())
        s.add(1, "<copy_file source=\"" + v(splashImage) + "\" target=\"res/drawable/splash." +
                     v(lastThree(splashImage)) + "\" />");
    else
        s.add(1, "<copy_file source=\"nuv-basic/data/splash.jpg\" "
                 "target=\"res/drawable/splash.jpg\" />");
    s.blank();

    const std::string iconPath = app.text(ProjectApp::iconPath);
    // Without an icon path the whole icon section is left out.
    if (!iconPath.empty()) {
        s.add(1, "<!-- Change app icon -->");
        s.add(1, "<set_app_icon source=\"" + v(iconPath) + "\" />");
        s.blank();
    }
}

void addValues(ScriptLines& s, const Project& project) {
    const ProjectApp& app = project.app;
    const ProjectConsole& console = project.console;
    // With advanced settings off, progress_marker and splash_display are not written, and
    // addAdvancedOptions is skipped.
    const bool advanced = app.value(ProjectApp::advancedSettings) != 0;

    s.add(1, "<!-- Change app name, version, and different settings -->");
    s.add(1, "<modify_xml_values type=\"string\">");
    s.add(2, setValue("my_program", programFileName(app.text(ProjectApp::mainProgram))));
    s.add(2, setValue("app_name", app.text(ProjectApp::appName)));
    s.add(2, setValue("version", app.text(ProjectApp::versionName)));
    s.add(2, setValue("app_path", app.text(ProjectApp::appFolder)));
    s.add(2, setValue("run_name", console.text(ProjectConsole::consoleTitle)));
    s.add(2, setValue("textinput_name", console.text(ProjectConsole::inputPrompt)));
    if (advanced) s.add(2, setValue("progress_marker", app.text(ProjectApp::progressMarker)));
    s.add(1, "</modify_xml_values>");
    s.add(1, "<modify_xml_values type=\"bool\">");
    s.add(2, setValue("is_apk", "true"));
    s.add(2, setValue("apk_create_data_dir", boolText(app.value(ProjectApp::createDataDir))));
    s.add(2,
          setValue("apk_create_database_dir", boolText(app.value(ProjectApp::createDatabaseDir))));
    s.add(2, setValue("apk_programs_encrypted", boolText(app.value(ProjectApp::encryptSources))));
    if (advanced)
        s.add(2, setValue("splash_display", boolText(app.value(ProjectApp::splashDisplay))));
    s.add(1, "</modify_xml_values>");
    s.blank();

    // The array section is written only when some element carries flag 1.
    const std::vector<std::string> names = loadList(project);
    if (!names.empty()) {
        s.add(1, "<!-- List resources to be copied to SD-Card at startup -->");
        s.add(1, "<modify_xml_values type=\"array\">");
        s.add(2, "<set_xml_value name=\"load_file_names\">");
        for (const std::string& name : names)
            s.add(3, "<item>" + v(name) + "</item>");
        s.add(2, "</set_xml_value>");
        s.add(1, "</modify_xml_values>");
        s.blank();
    }
}

void addAdvancedOptions(ScriptLines& s, const Project& project) {
    const ProjectApp& app = project.app;
    const ProjectConsole& console = project.console;
    s.add(1, "<modify_xml_values type=\"color\">");
    // Prefixes alpha ff to the lower-cased colour, e.g. "00A0FF" becomes "#ff00a0ff".
    s.add(2, setValue("splash_color", "#ff" + ansiLower(app.text(ProjectApp::splashColor))));
    s.add(1, "</modify_xml_values>");
    s.add(1, "<modify_xml_values type=\"integer\">");
    s.add(2, setValue("color1", console.text(ProjectConsole::emptyColor)));
    s.add(2, setValue("color2", console.text(ProjectConsole::fontColor)));
    s.add(2, setValue("color3", console.text(ProjectConsole::backgroundColor)));
    s.add(2, setValue("splash_time", std::to_string(app.value(ProjectApp::splashTime))));
    s.add(1, "</modify_xml_values>");
    s.add(1, "<modify_xml_values type=\"array\">");
    s.add(2, "<set_xml_value name=\"loading_msg\">  <!-- leave empty if you want no progress "
             "popup -->");
    // The loading_msg array is always written; its single item appears only when the loading
    // message is switched on.
    if (app.value(ProjectApp::showLoadingMessage) != 0)
        s.add(3, "<item>" + v(app.text(ProjectApp::loadingMessage)) + "</item>");
    s.add(2, "</set_xml_value>");
    s.add(1, "</modify_xml_values>");
    s.blank();
    s.add(1, "<!-- Change advanced options -->");
    s.add(1, "<modify_xml source=\"res/xml/settings.xml\">");
    s.add(2, setDefault("empty_color_pref", "line"));
    s.add(2, setDefault("lined_console", boolText(console.value(ProjectConsole::linedConsole))));
    s.add(2, setDefault("font_pref", fontName(console.value(ProjectConsole::fontSize))));
    s.add(2, setDefault("csf_pref", faceName(console.value(ProjectConsole::fontTypeface))));
    // Widened before subtracting one, so a stored 1 gives 0 and a stored 0 gives -1.
    const int64_t orientation =
        static_cast<int64_t>(console.value(ProjectConsole::screenOrientation)) - 1;
    s.add(2, setDefault("so_pref", std::to_string(orientation)));
    s.add(2, setDefault("es_pref", "WBL"));
    s.add(2, setDefault("gr_accel", boolText(app.value(ProjectApp::hardwareAcceleration))));
    s.add(1, "</modify_xml>");
    s.blank();
}

void addManifest(ScriptLines& s, const ProjectApp& app) {
    const bool advanced = app.value(ProjectApp::advancedSettings) != 0;
    s.add(1, "<!-- Deactivate console menu option by default -->");
    s.add(1, "<modify_xml source=\"res/xml/settings.xml\">");
    s.add(2, setDefault("console_menu", "false"));
    s.add(1, "</modify_xml>");
    s.blank();
    s.add(1, "<!-- Modify AndroidManifest.xml -->");
    s.add(1, "<modify_manifest>");
    s.add(2, "<set_attribute_value tag=\"manifest\" attribute=\"android:versionName\" value=\"" +
                 v(app.text(ProjectApp::versionName)) + "\" />");
    s.add(2, "<set_attribute_value tag=\"manifest\" attribute=\"android:versionCode\" value=\"" +
                 v(app.text(ProjectApp::versionCode)) + "\" />");
    s.add(2, "<!-- Permissions -->");
    s.add(2, "<reset_permissions />");
    // Only rows whose value is exactly 1 add a permission, named in upper case from the permission
    // table.
    for (int row = 0; row < kPermissionCount; ++row)
        if (app.value(ProjectApp::permission(row)) == 1)
            s.add(2, "<add_permission name=\"" + v(ansiUpper(permissionNameOf(row))) + "\" />");
    // The boot permission needs both advanced settings and auto-start set to exactly 1.
    if (advanced && app.value(ProjectApp::autoStart) == 1)
        s.add(2, "<add_permission name=\"RECEIVE_BOOT_COMPLETED\" />");
    s.add(2, "<!-- Unregister .bas file extension -->");
    // The four backslashes of the C++ literal put two backslashes into the script line.
    s.add(2, "<remove_tag tag=\"intent-filter\" contains='android:pathPattern=\".*\\\\.bas\"' />");
    s.add(2, "<!-- Unregister launcher shortcut -->");
    s.add(2, "<remove_tag tag=\"activity\" contains='android:name=\"LauncherShortcuts' />");
    s.add(2, "<remove_tag tag=\"activity-alias\" contains='android:name=\"CreateShortcuts' />");
    if (advanced) {
        s.add(2, "<!-- Manifest advanced settings -->");
        // The receiver's enabled attribute follows autoStart, and is written only with advanced
        // settings.
        s.add(2, "<set_attribute_value tag='receiver android:name=\".BootUpReceiver\"' "
                 "attribute=\"android:enabled\" value=\"" +
                     std::string(boolText(app.value(ProjectApp::autoStart))) + "\" />");
    }
    s.add(1, "</modify_manifest>");
    s.blank();
}

void addPackageAndSigning(ScriptLines& s, const ProjectApp& app) {
    s.add(1, "<!-- Manually change package name in *.smali files (=decompressed Java classes) "
             "and manifest -->");
    // Every occurrence of the package com.nuv.basic is renamed to the project's package name.
    s.add(1, "<change_package old=\"com.nuv.basic\" new=\"" + v(app.text(ProjectApp::packageName)) +
                 "\" />");
    s.blank();
    const std::string keystorePath = app.text(ProjectApp::keystorePath);
    if (!keystorePath.empty()) {
        s.add(1, "<!-- Sign the resulting APK with custom certificate -->");
        // The password reaches the tool through its environment
        // (kKeystorePasswordVariable), never through a file on the disk.
        // The alias names the key when the keystore holds several.
        const std::string alias = app.text(ProjectApp::keyAlias);
        // The alias attribute appears only when an alias is set.
        s.add(1, "<sign_with certificate=\"" + v(keystorePath) + "\" password=\"\"" +
                     (alias.empty() ? "" : " alias=\"" + v(alias) + "\"") + " />");
        s.blank();
    }
}

} // namespace

// Empty without a keystore path, so a stored password never reaches the environment of a build
// that does not sign.
std::string keystorePasswordForBuild(const Project& project) {
    if (project.app.text(ProjectApp::keystorePath).empty()) return {};
    return project.app.text(ProjectApp::keystorePassword);
}

// Always escapes &, <, > and the double quote. A single quote becomes &apos; only with
// XmlQuote::singleQuote, for values placed in single-quoted attributes; otherwise it stays as it
// is.
std::string escapeXml(std::string_view value, XmlQuote quote) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += quote == XmlQuote::singleQuote ? "&apos;" : "'";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Replaces every occurrence, not only the leading one, e.g. "nuv-basic/data/a.png" with app folder
// "MyApp" gives "assets/MyApp/data/a.png".
std::string targetPathOf(std::string_view path, std::string_view appFolder) {
    return "assets/" + replaceAll(path, "nuv-basic", appFolder);
}

// Only elements flagged "1" are listed. With app folder "MyApp", "1nuv-basic/data/a.png" gives
// "a.png", "1MyApp/databases/x.db" gives "x.db", and "1nuv-basic/img/b.png", being outside the
// expected folder, gives "../img/b.png".
std::vector<std::string> loadList(const Project& project) {
    std::vector<std::string> names;
    if (!project.projectFiles) return names;
    const std::string appFolder = project.app.text(ProjectApp::appFolder);
    for (const std::string& element : *project.projectFiles) {
        if (!startsWith(element, "1")) continue;
        std::string name = replaceAll(withoutFlag(element), "nuv-basic/", "");
        // With no app folder the removal would take every "/" of the path.
        if (!appFolder.empty()) name = replaceAll(name, appFolder + "/", "");
        // Tested on the whole element lower-cased, so "X.DB" also counts as a database.
        const bool database = endsWith(ansiLower(element), ".db");
        const char* folder = database ? "databases/" : "data/";
        if (startsWith(name, folder))
            name = replaceAll(name, folder, "");
        else
            name = "../" + name;
        names.push_back(name);
    }
    return names;
}

std::string composeBuildScript(const Project& project, const ScriptFolders& folders) {
    const ProjectApp& app = project.app;
    ScriptLines s;
    s.add(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    s.blank();
    s.add(0, "<set_local_folder path=\"" + v(folders.homeDirectory) + "\" />");
    s.blank();
    // An empty tools folder means the program folder's "tools\" subfolder.
    const std::string tools =
        folders.toolsFolder.empty() ? folders.programFolder + "tools\\" : folders.toolsFolder;
    // The APK is named after the project's base name.
    s.add(0, "<use_base_apk source=\"" + v(tools + "Basic.apk") +
                 "\" target=\"" + v(projectBaseName(project) + ".apk") + "\">");
    s.blank();
    addFileCopies(s, project);
    addSplashAndIcon(s, app, folders);
    addValues(s, project);
    // The advanced section comes between the values and the manifest, and only with advanced
    // settings on.
    if (app.value(ProjectApp::advancedSettings) != 0) addAdvancedOptions(s, project);
    addManifest(s, app);
    addPackageAndSigning(s, app);
    s.add(0, "</use_base_apk>");
    return s.take();
}

bool writeBuildScript(const Project& project, const ScriptFolders& folders,
                      const std::string& path) {
    // The tool needs a file to copy even when the app shows no splash.
    if (project.app.value(ProjectApp::splashDisplay) == 0)
        files::touchFile(folders.tempFolder + "\\dummy");
    // A UTF-8 byte order mark leads the file; the script is composed as ANSI text and converted to
    // UTF-8 after it, the encoding its XML declaration names.
    return files::writeWholeFile(path,
                                 "\xEF\xBB\xBF" + ansiToUtf8(composeBuildScript(project, folders)));
}

void refreshSelectionLists(const Project& project, std::vector<std::string>& selectionItems,
                           std::vector<int>& selectionChecked,
                           std::vector<int>& selectionCopyFlags) {
    // Fills the lists only when the items list is empty and the project has elements, so lists
    // already there are kept. Each element gets -1 as its checked value, and as its copy flag the
    // digit value of its flag character, e.g. '1' gives 1 (0 for an empty element).
    if (!selectionItems.empty() || !project.projectFiles || project.projectFiles->empty()) return;
    selectionChecked.clear();
    selectionCopyFlags.clear();
    for (const std::string& element : *project.projectFiles) {
        selectionItems.push_back(withoutFlag(element));
        selectionChecked.push_back(-1);
        selectionCopyFlags.push_back(element.empty() ? 0 : element[0] - '0');
    }
}

void refreshSelectionLists(const Project& project, SelectionLists& lists) {
    refreshSelectionLists(project, lists.items, lists.checked, lists.copyFlags);
}

// Pairs elements by index, up to the shorter list, e.g. before [a, b] and after [a, c] give the
// single pair (b, c).
MovedElements movedElements(const std::vector<std::string>& before, const Project& project) {
    MovedElements moved;
    if (!project.projectFiles) return moved;
    const std::vector<std::string>& after = *project.projectFiles;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i]) moved.emplace_back(before[i], after[i]);
    return moved;
}

// Each item takes the new path of the first pair whose old path, without its flag, equals it; an
// item that matches no pair stays as it is.
void followMovedFiles(SelectionLists& lists, const MovedElements& moved) {
    for (std::string& item : lists.items)
        for (const auto& [from, to] : moved)
            if (item == withoutFlag(from)) {
                item = withoutFlag(to);
                break;
            }
}

} // namespace tansy
