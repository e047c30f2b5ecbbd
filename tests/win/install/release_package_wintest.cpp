// The release packages as a user meets them, in a fresh Wine prefix without
// Java (./dev test makes it): the portable zip holds exactly the staged tree
// and every file the program's start-up check asks for; the MSI installs
// per user without a word, the program starts to its first-run screen, the
// installed builder and command-line build make an APK that apksigner
// accepts, uninstalling removes every installed file, the shortcut and the
// uninstall entry but nothing the user made, and installing again (and a
// newer version over it) keeps the same signing certificate and one entry.
#include "config/install_layout.h"
#include "project/project_file.h"
#include "base/process.h"
#include "win/app_program_run_win.h"
#include "win/device_win_support.h"
#include "win/install/installed_program_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tansy {
namespace {

namespace fs = std::filesystem;

std::string releaseDir() {
    const std::string dir = wintest::envValue("TANSY_RELEASE_DIR");
    return dir.empty() ? dir : wintest::winPath(dir) + "\\";
}

std::vector<std::string> linesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.back() != '/') lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string folderOf(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TEST(ReleasePackage, ZipHoldsTheStagedTreeAndEveryFileTheProgramChecksFor) {
    const std::string dir = releaseDir();
    ASSERT_FALSE(dir.empty()) << "TANSY_RELEASE_DIR is not set: run these tests through ./dev test";
    const std::vector<std::string> staged = linesOf(dir + "staged-files.txt");
    const std::vector<std::string> zipped = linesOf(dir + "zip-files.txt");
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(zipped, staged);

    // The files the start-up check asks for are all there; every other file
    // of the tree is the command-line build or a licence text.
    std::set<std::string> expected;
    for (const std::string& file : installationFiles()) {
        std::string path = "TansyAPK/" + file;
        std::replace(path.begin(), path.end(), '\\', '/');
        expected.insert(path);
        EXPECT_TRUE(std::binary_search(zipped.begin(), zipped.end(), path))
            << path << " is checked for at start-up but not shipped";
    }
    const std::set<std::string> programFiles = {"TansyAPK/tansyapk.com", "TansyAPK/LICENSE.txt",
                                                "TansyAPK/THIRD-PARTY-NOTICES.md"};
    for (const std::string& f : zipped)
        EXPECT_TRUE(expected.count(f) || programFiles.count(f) ||
                    f.rfind("TansyAPK/licenses/", 0) == 0)
            << f << " is shipped but neither checked for nor the command-line build or a licence";
    EXPECT_TRUE(std::binary_search(zipped.begin(), zipped.end(),
                                   std::string("TansyAPK/licenses/LGPL-2.1.txt")));
}

// The Windows Installer, run silently; its exit code.
int msiexec(const std::string& verb, const std::string& package) {
    apkweld::ProcessResult r = apkweld::runProcess({"msiexec.exe", {verb, package, "/qn"}}, {}, {});
    return r.started ? r.exitCode : -1;
}

// The uninstall entries of Tansy APK (display name, version), of the user
// and of the machine.
std::vector<std::pair<std::string, std::string>> uninstallEntries() {
    std::vector<std::pair<std::string, std::string>> found;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY list;
        if (RegOpenKeyExA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                          KEY_READ, &list) != ERROR_SUCCESS)
            continue;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD n = sizeof name;
            if (RegEnumKeyExA(list, i, name, &n, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            char display[256] = {}, version[64] = {};
            DWORD size = sizeof display;
            RegGetValueA(list, name, "DisplayName", RRF_RT_REG_SZ, nullptr, display, &size);
            size = sizeof version;
            RegGetValueA(list, name, "DisplayVersion", RRF_RT_REG_SZ, nullptr, version, &size);
            if (std::string(display).rfind("Tansy APK", 0) == 0)
                found.emplace_back(display, version);
        }
        RegCloseKey(list);
    }
    return found;
}

struct Installed {
    std::string dir = folderOf(CSIDL_LOCAL_APPDATA) + "\\Programs\\TansyAPK\\";
    std::string settings = folderOf(CSIDL_LOCAL_APPDATA) + "\\TansyAPK\\";
    std::string shortcut = folderOf(CSIDL_PROGRAMS) + "\\Tansy APK.lnk";
    std::string home = folderOf(CSIDL_PERSONAL) + "\\Tansy home\\";

    std::vector<std::string> presentFiles(const std::vector<std::string>& staged) const {
        std::vector<std::string> present;
        for (std::string f : staged) {
            f = f.substr(std::string("TansyAPK/").size());
            std::replace(f.begin(), f.end(), '/', '\\');
            if (fs::exists(dir + f)) present.push_back(f);
        }
        return present;
    }
    // Where the default key was made: the settings folder, or (by builders
    // that keep it with the tools) the tools folder.
    std::string defaultKey() const {
        for (const std::string& at : {settings + "key.pk8", dir + "tools\\key.pk8"})
            if (fs::exists(at)) return at;
        return {};
    }
};

// The host's apksigner through a bridge of the build folder under its name.
std::string apksigner(const std::string& apk) {
    const std::string bridge = wintest::envValue("TEMP") + "\\apksigner.exe";
    CopyFileA((wintest::winPath(TANSY_BINARY_DIR) + "\\programs\\bridge\\bridge.exe").c_str(),
              bridge.c_str(), FALSE);
    apkweld::ProcessResult r =
        apkweld::runProcess({bridge, {"verify", "-v", "--print-certs", apk}}, {}, {});
    return r.exitCode == 0 ? r.output
                           : "apksigner failed (" + std::to_string(r.exitCode) + "): " + r.output;
}

std::string certificateDigest(const std::string& verification) {
    const std::string key = "certificate SHA-256 digest: ";
    size_t at = verification.find(key);
    return at == std::string::npos ? std::string() : verification.substr(at + key.size(), 64);
}

// Builds the test project with the installed programs: the command-line
// build, then the builder on the script the command-line build writes (the
// first build left the default splash picture the script names). Returns
// the certificate digest both APKs carry (empty on any failure).
std::string buildWithInstalledPrograms(const Installed& in) {
    fs::create_directories(in.home + "nuv-basic\\source");
    std::ofstream(in.home + "nuv-basic\\source\\snake.bas") << "PRINT \"Hello\"\r\n";
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, "Snake");
    p.app.setText(ProjectApp::appFolder, "Snake");
    p.app.setText(ProjectApp::packageName, "com.nuv.snake");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/snake.bas");
    p.app.setText(ProjectApp::versionName, "1.0");
    p.app.setText(ProjectApp::versionCode, "10");
    EXPECT_TRUE(saveProject(p, in.home + "Snake.nuv"));
    const std::string apk = in.home + "Snake.apk";

    DeleteFileA(apk.c_str());
    apkweld::ProcessResult r =
        apkweld::runProcess({in.dir + "tansyapk.com", {"build", in.home + "Snake.nuv"}}, {}, {});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::string verified = apksigner(apk);
    EXPECT_NE(verified.find("Verified using v2 scheme (APK Signature Scheme v2): true"),
              std::string::npos)
        << verified;
    const std::string byCommandLine = certificateDigest(verified);

    r = apkweld::runProcess({in.dir + "tansyapk.com", {"script", in.home + "Snake.nuv"}}, {}, {});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    DeleteFileA(apk.c_str());
    r = apkweld::runProcess({in.dir + "tools\\apkweld.exe", {in.home + "Snake.xml"}}, {}, {});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    verified = apksigner(apk);
    EXPECT_NE(verified.find("Verified using v2 scheme (APK Signature Scheme v2): true"),
              std::string::npos)
        << verified;
    EXPECT_EQ(certificateDigest(verified), byCommandLine);
    return byCommandLine;
}

TEST(ReleasePackage, InstallsRunsBuildsUninstallsAndUpgradesCleanly) {
    const std::string dir = releaseDir();
    ASSERT_FALSE(dir.empty()) << "TANSY_RELEASE_DIR is not set: run these tests through ./dev test";
    const std::vector<std::string> staged = linesOf(dir + "staged-files.txt");
    const std::string msi = dir + wintest::envValue("TANSY_RELEASE_MSI");
    const std::string newer = dir + wintest::envValue("TANSY_RELEASE_NEWER_MSI");
    Installed in;
    ASSERT_TRUE(uninstallEntries().empty()) << "not a fresh prefix";

    ASSERT_EQ(msiexec("/i", msi), 0);
    EXPECT_EQ(in.presentFiles(staged).size(), staged.size());
    EXPECT_TRUE(fs::exists(in.shortcut)) << in.shortcut;
    auto entries = uninstallEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, std::string("Tansy APK ") + kProgramVersion);

    // A first start, as from the shortcut: no message box, the first-run screen.
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(installtest::startInstalledProgram(in.dir, pi));
    std::string shown;
    HWND main = installtest::waitForFirstRunScreen(pi, shown);
    EXPECT_NE(main, nullptr) << "no first-run screen; the program showed" << shown;
    if (main) {
        EXPECT_EQ(installtest::visibleWindowsOf(pi.dwProcessId).size(), 1u) << shown;
        EXPECT_TRUE(apptest::saveShot(main, "release_first_run"));
    }
    installtest::closeProgram(main, pi);
    EXPECT_TRUE(fs::exists(in.settings + "TansyAPK.ini"));

    const std::string certificate = buildWithInstalledPrograms(in);
    ASSERT_FALSE(certificate.empty());
    const std::string key = in.defaultKey();
    ASSERT_FALSE(key.empty()) << "no default key was made";

    ASSERT_EQ(msiexec("/x", msi), 0);
    EXPECT_EQ(in.presentFiles(staged), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(in.shortcut));
    EXPECT_TRUE(uninstallEntries().empty());
    // What the user made stays: the settings, the home directory, the default key.
    EXPECT_TRUE(fs::exists(in.settings + "TansyAPK.ini"));
    EXPECT_TRUE(fs::exists(in.home + "Snake.nuv"));
    EXPECT_TRUE(fs::exists(in.home + "Snake.apk"));
    EXPECT_TRUE(fs::exists(key)) << key;

    // Installed again, it signs with the same certificate.
    ASSERT_EQ(msiexec("/i", msi), 0);
    EXPECT_EQ(buildWithInstalledPrograms(in), certificate);

    // A newer version over it: one entry, the newer one, every file in place.
    ASSERT_EQ(msiexec("/i", newer), 0);
    entries = uninstallEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].first, std::string("Tansy APK ") + kProgramVersion);
    EXPECT_EQ(in.presentFiles(staged).size(), staged.size());
    EXPECT_TRUE(fs::exists(in.shortcut));
    EXPECT_EQ(buildWithInstalledPrograms(in), certificate);
}

} // namespace
} // namespace tansy
