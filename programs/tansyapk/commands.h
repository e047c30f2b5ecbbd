// The subcommands of tansyapk, the exit codes they end with, and what they
// share: a project file loaded with the folders of its build.
#pragma once

#include "project/project.h"

#include <string>

namespace tansyapk {

// Every failure ends with one line on standard error and one of these.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitBuildFailed = 1,    // apkweld did not produce the APK
    kExitUsage = 2,          // the command line is wrong
    kExitProjectFile = 3,    // the project file is missing, unreadable or of another version
    kExitProjectContent = 4, // no main program, or files of the project are missing
    kExitTools = 5,          // the tools folder lacks apkweld or the base APK
    kExitPassword = 6,       // the keystore needs a password and none was given
    kExitWrite = 7,          // the build script could not be written
};

struct BuildOptions {
    std::string projectPath;
    std::string homeFolder;  // empty: the project file's folder
    std::string toolsFolder; // empty: tools/ beside this program
    // Where the default key lives; empty: apkweld's choice (the user's
    // settings folder on Windows, the tools folder elsewhere).
    std::string defaultKeyFolder;
    std::string passwordVariable = "APKWELD_KEYSTORE_PASSWORD";
    bool moveResources = false;
    bool verbose = false;
    bool bundle = false; // also the App Bundle for Google Play, with its readiness report
};

struct ShowOptions {
    std::string projectPath;
    bool json = false;
};

int buildCommand(const BuildOptions& options);
int scriptCommand(const BuildOptions& options);
int showCommand(const ShowOptions& options);

//--- shared by the commands

// One line on standard error, "tansyapk: " and the text; returns code.
int fail(int code, const std::string& text);

// A project as read from its file, with the bytes it was read from.
struct LoadedProject {
    std::string path; // absolute, in the system's text
    std::string bytes;
    tansy::Project project;
};
// Reads and checks the project file; on failure, reports it and returns its
// exit code (kExitSuccess otherwise).
int loadProjectFile(const std::string& path, LoadedProject& loaded);

struct BuildFolders {
    std::string home;  // where the script, the APK and the project's files are
    std::string tools; // apkweld, the base APK, the default key
    std::string temp;  // TEMP, without a trailing separator
};
int chooseFolders(const BuildOptions& options, const LoadedProject& loaded, BuildFolders& folders);

} // namespace tansyapk
