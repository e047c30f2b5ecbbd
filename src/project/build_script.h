// The XML build script that the APK modifier tool (apkweld) runs to turn the
// interpreter's base APK into the project's app.
#pragma once

#include "project/project.h"
#include "project/selection_lists.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tansy {

struct ScriptFolders {
    std::string homeDirectory; // ends with a backslash
    std::string programFolder; // the program's own folder, ends with a backslash
    std::string tempFolder;    // value of TEMP, without a trailing backslash
    // The folder of the base APK, with its trailing separator. Empty: the
    // "tools" folder of programFolder, as in an installation; the
    // command-line build names another one.
    std::string toolsFolder{};
};

// The build tool reads the keystore password from this environment variable
// of its process; the script itself carries password="".
inline constexpr char kKeystorePasswordVariable[] = "APKWELD_KEYSTORE_PASSWORD";

// The value the build run puts in kKeystorePasswordVariable of the tool's
// process, for the normal and the verbose build alike. Empty when the script
// signs with the tool's default certificate.
std::string keystorePasswordForBuild(const Project& project);

// value made safe inside an XML attribute or element text: "&", "<", ">" and
// the double quote always; the apostrophe too inside a single-quoted
// attribute.
enum class XmlQuote { doubleQuote, singleQuote };
std::string escapeXml(std::string_view value, XmlQuote quote = XmlQuote::doubleQuote);

// "assets/" + path with every "nuv-basic" replaced by appFolder.
std::string targetPathOf(std::string_view path, std::string_view appFolder);

// The files the app copies to the device storage at first start, relative to
// its data folder (database files to its databases folder).
std::vector<std::string> loadList(const Project& project);

// The whole script in ANSI text, lines ended by CR LF.
std::string composeBuildScript(const Project& project, const ScriptFolders& folders);

// Writes the script to path as UTF-8 with a byte order mark. When the splash
// screen is off, makes sure the empty stand-in image {TEMP}\dummy exists.
bool writeBuildScript(const Project& project, const ScriptFolders& folders,
                      const std::string& path);

// Re-creates the selection lists of the resource screen from projectFiles
// when they are empty and the project lists files (a loaded project), so the
// copy-to-storage dialog has something to work on. Call before writing the
// script.
void refreshSelectionLists(const Project& project, std::vector<std::string>& selectionItems,
                           std::vector<int>& selectionChecked,
                           std::vector<int>& selectionCopyFlags);
void refreshSelectionLists(const Project& project, SelectionLists& lists);

// The elements of projectFiles that a resource move changed, as (before,
// after) pairs in order; before is the list as it was.
using MovedElements = std::vector<std::pair<std::string, std::string>>;
MovedElements movedElements(const std::vector<std::string>& before, const Project& project);
// The selection lists follow moved files: an item that names a moved element
// (its path without the flag) takes the new path. Without this the copy-to-
// storage dialog would write the old paths back into projectFiles.
void followMovedFiles(SelectionLists& lists, const MovedElements& moved);

} // namespace tansy
