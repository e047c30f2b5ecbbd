#include "config/install_layout.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <set>
#include <string>

namespace tansy {
namespace {

TEST(InstallLayout, FoldersFollowTheProgramFileAndLocalAppData) {
    struct Case {
        const char* exe;
        const char* appData;
        const char* name;
        const char* install;
        const char* settings;
        const char* ini;
        const char* pos;
    } cases[] = {
        {"C:\\Program Files\\TansyAPK\\TansyAPK.exe", "C:\\Users\\me\\AppData\\Local", "TansyAPK",
         "C:\\Program Files\\TansyAPK\\", "C:\\Users\\me\\AppData\\Local\\TansyAPK\\",
         "C:\\Users\\me\\AppData\\Local\\TansyAPK\\TansyAPK.ini",
         "C:\\Users\\me\\AppData\\Local\\TansyAPK.pos"},
        // A renamed program keeps its files under its new name; blanks
        // around the shell's answer are dropped.
        {"D:\\apps\\my.tool.v2.exe", "  E:\\Local ", "my.tool.v2", "D:\\apps\\",
         "E:\\Local\\my.tool.v2\\", "E:\\Local\\my.tool.v2\\my.tool.v2.ini",
         "E:\\Local\\my.tool.v2.pos"},
        // Forward slashes (the native build) and a name without extension.
        {"/opt/tansy/TansyAPK", "/tmp/local", "TansyAPK", "/opt/tansy\\", "/tmp/local\\TansyAPK\\",
         "/tmp/local\\TansyAPK\\TansyAPK.ini", "/tmp/local\\TansyAPK.pos"},
    };
    for (const Case& c : cases) {
        InstallLayout l = computeInstallLayout(c.exe, c.appData);
        EXPECT_EQ(l.programName, c.name) << c.exe;
        EXPECT_EQ(l.installFolder, c.install) << c.exe;
        EXPECT_EQ(l.toolsFolder, std::string(c.install) + "tools\\") << c.exe;
        EXPECT_EQ(l.settingsFolder, c.settings) << c.exe;
        EXPECT_EQ(l.iniPath, c.ini) << c.exe;
        EXPECT_EQ(l.positionFilePath, c.pos) << c.exe;
    }
}

// What an installation needs: no Java, no keytool, no placeholder; adb and
// its two DLLs only where the installation ships adb.
TEST(InstallLayout, InstallationFilesAreWhatTheProgramAndApkweldUse) {
    const std::vector<std::string> without = installationFiles(false);
    EXPECT_EQ(without, (std::vector<std::string>{
                           "TansyAPK.exe", "tools\\apkweld.exe", "tools\\libgcrypt-20.dll",
                           "tools\\libgpg-error-0.dll", "tools\\Basic.apk", "tools\\basic.js",
                           "tools\\jquery-2.1.1.min.js", "tools\\jquery.mobile-1.4.5.min.css",
                           "tools\\jquery.mobile-1.4.5.min.js", "tools\\styles.css"}));
    std::vector<std::string> with = without;
    for (const char* adb : {"tools\\adb.exe", "tools\\AdbWinApi.dll", "tools\\AdbWinUsbApi.dll"})
        with.push_back(adb);
    EXPECT_EQ(installationFiles(true), with);
    EXPECT_EQ(installationFiles(), installationFiles(kInstallationShipsAdb));
    for (const std::string& file : installationFiles(true))
        for (const char* gone : {"java", "jli", "keytool", "openssl", "signapk", "pemcleave",
                                 "apktool", "cert.x509", "key.pk8", "zipalign", "convert"})
            EXPECT_EQ(file.find(gone), std::string::npos) << file;
}

// The installation-files program prints the same list, for the release packaging.
TEST(InstallLayout, InstallationFilesProgramPrintsTheList) {
    for (bool adb : {false, true}) {
        const std::string command = std::string(TANSY_BINARY_DIR) +
                                    "/programs/installfiles/installation-files " +
                                    (adb ? "--with-adb" : "--without-adb");
        std::string printed;
        if (FILE* f = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, f)) printed += buffer;
            EXPECT_EQ(::pclose(f), 0) << command;
        }
        std::string expected;
        for (const std::string& file : installationFiles(adb)) expected += file + "\n";
        EXPECT_EQ(printed, expected) << command;
    }
}

TEST(InstallLayout, ProductCaptionNamesBothVersions) {
    EXPECT_EQ(productCaption("v01.88.01"), "Tansy APK v2016-07-27 based on NUV-BASIC! v01.88.01");
    EXPECT_EQ(productCaption(""), "Tansy APK v2016-07-27 based on NUV-BASIC! ");
}

TEST(InstallLayout, ToolsFolderComesFirstOnThePathOnce) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"", "C:\\T\\tools"},
        {"C:\\windows;C:\\bin", "C:\\T\\tools;C:\\windows;C:\\bin"},
        // Started again in the same process: the path stays as it was.
        {"C:\\T\\tools;C:\\windows", "C:\\T\\tools;C:\\windows"},
        // Put later by someone else, in another case or with a trailing "\".
        {"C:\\windows;c:\\t\\TOOLS\\;C:\\bin", "C:\\T\\tools;C:\\windows;C:\\bin"},
        {";C:\\windows;;", "C:\\T\\tools;C:\\windows"},
        // A longer folder of the same beginning is another folder.
        {"C:\\T\\tools2", "C:\\T\\tools;C:\\T\\tools2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathWithFolderFirst("C:\\T\\tools", c.path), c.expected) << c.path;

    std::string path = "C:\\windows";
    for (int start = 0; start < 50; ++start)
        path = pathWithFolderFirst("C:\\T\\tools", path);
    EXPECT_EQ(path, "C:\\T\\tools;C:\\windows");
}

} // namespace
} // namespace tansy
