// Loading a project file for a command, and the folders of its build.
#include "commands.h"
#include "system.h"

#include "project/build_run.h"
#include "project/project_file.h"
#include "platform/files.h"

namespace tansyapk {
namespace {

std::string folderOf(const std::string& path) {
    // On Windows both separators count, and the result keeps its trailing separator, so C:\p\x.nuv
    // gives C:\p\; a bare file name gives "." instead.
    const size_t cut = path.find_last_of(kSeparator == '\\' ? "\\/" : "/");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
}

bool isPlainAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The build script is composed in the ANSI code page and the folders go into
// it as they are: on a system whose paths are UTF-8, a folder with other
// than ASCII characters would reach apkweld garbled.
int checkCarried(const std::string& what, const std::string& folder) {
    // Only checked where the separator is '/', the system whose paths are UTF-8; on Windows the
    // paths are already in the ANSI code page.
    if (kSeparator == '/' && !isPlainAscii(folder))
        return fail(kExitUsage, "the " + what + " " + folder +
                                    " has characters other than ASCII in its path, which the "
                                    "build script cannot carry; use another folder");
    return kExitSuccess;
}

} // namespace

int fail(int code, const std::string& text) {
    std::string line = "tansyapk: " + text;
    // One line, whatever the message held.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    writeText(Stream::err, line + "\n");
    return code;
}

int loadProjectFile(const std::string& path, LoadedProject& loaded) {
    // The checks run so that each failure names its own cause: a folder, nothing there,
    // unreadable, not a project file, an unknown version, then a file cut short.
    loaded.path = absoluteFile(tansy::completeProjectPath(path));
    if (isFolder(loaded.path))
        return fail(kExitProjectFile, loaded.path + " is a folder, not a project file");
    if (!isFile(loaded.path)) return fail(kExitProjectFile, "no project file at " + loaded.path);
    if (!tansy::files::readWholeFile(loaded.path, loaded.bytes))
        return fail(kExitProjectFile, "cannot read the project file " + loaded.path);
    const auto layout = tansy::projectFileLayout(loaded.bytes);
    if (!layout)
        return fail(kExitProjectFile, loaded.path + " is not a project file, or it is damaged");
    // A block size of zero marks a version this program cannot read; testing it before the full
    // read gives that case its own message rather than the one for a damaged file.
    if (tansy::projectAppBlockSize(layout->version) == 0)
        return fail(kExitProjectFile,
                    loaded.path + " is a project file of version " +
                        std::to_string(layout->version) +
                        ", which this tansyapk cannot read (it reads versions 1 to 3)");
    if (!tansy::readProjectFileBytes(loaded.bytes, loaded.project))
        return fail(kExitProjectFile,
                    loaded.path + " is damaged: it ends before the settings it announces");
    return kExitSuccess;
}

int chooseFolders(const BuildOptions& options, const LoadedProject& loaded, BuildFolders& folders) {
    // Without --home the project file's own folder is the home; absoluteFolder returns empty when
    // the path is not a folder, which is the failure tested next.
    const std::string home =
        options.homeFolder.empty() ? folderOf(loaded.path) : options.homeFolder;
    folders.home = absoluteFolder(home);
    if (folders.home.empty()) return fail(kExitUsage, "no home directory at " + home);
    if (int rc = checkCarried("home directory", folders.home)) return rc;

    const std::string tools =
        options.toolsFolder.empty() ? programFolder() + "tools" : options.toolsFolder;
    folders.tools = absoluteFolder(tools);
    if (folders.tools.empty())
        return fail(kExitTools, "no tools folder at " + tools +
                                    " (it holds apkweld and the base APK; name it with --tools)");
    if (int rc = checkCarried("tools folder", folders.tools)) return rc;

    // The temporary folder comes from the core's build seams rather than from the options; it must
    // exist and pass the same ASCII rule as the other two folders.
    folders.temp = tansy::systemBuildSeams().tempFolder;
    if (!isFolder(folders.temp))
        return fail(kExitUsage, "the temporary folder " + folders.temp + " does not exist");
    return checkCarried("temporary folder", folders.temp);
}

} // namespace tansyapk
