// Support of the end-to-end tests of apkweld: a sandbox with a home
// directory and a TEMP of its own, projects written by the wizard's script
// writer, and the host's tools to look into the APKs built.
#pragma once

#include "project/build_script.h"
#include "project/project.h"
#include "base/paths.h"
#include "base/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apkweld_e2e {

namespace fs = std::filesystem;

inline std::string binaryDir() { return TANSY_BINARY_DIR; }
inline fs::path apkweldProgram() { return fs::path(binaryDir()) / "programs/apkweld/apkweld"; }
inline fs::path baseApk() { return fs::path(binaryDir()) / "tools/Basic.apk"; }

struct Sandbox {
    fs::path root, home, temp;
    bool hadTemp = false;
    std::string oldTemp;
    Sandbox();
    ~Sandbox();
    void put(const std::string &homeRelative, const std::string &bytes) const;
    tansy::ScriptFolders folders(const std::string &programFolder = "") const;
    // Writes the project's script where the build run does (home directory,
    // project base name); returns its path.
    std::string writeScript(const tansy::Project &p, const std::string &programFolder = "") const;
    // The working folders apkweld left in TEMP.
    std::vector<fs::path> workFolders() const;
};

struct ToolRun {
    int exitCode = -1;
    std::string output;
    std::vector<std::string> lines;
};

ToolRun runApkweld(const std::string &script, const apkweld::ExtraEnvironment &env = {},
               bool verbose = false);
// apkweld with the given arguments (options and script).
ToolRun runApkweldWith(const std::vector<std::string> &args,
                       const apkweld::ExtraEnvironment &env = {});
// Output of a host tool; fails the test when it cannot start.
std::string tool(const std::string &program, const std::vector<std::string> &args,
                 int *exitCode = nullptr);
// Decodes an APK with apktool into folder.
void decode(const fs::path &apk, const fs::path &folder);
std::string readText(const fs::path &p);

// A new project with what the app-details screen always fills.
tansy::Project newProject(const std::string &appName, const std::string &appFolder,
                          const std::string &packageName, const std::string &mainProgram);

} // namespace apkweld_e2e
