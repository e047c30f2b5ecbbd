#include "app/startup_win.h"

#include "config/install_layout.h"
#include "config/ini_file.h"
#include "device/adb_provision.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "app/menus_win.h"
#include "config/settings.h"
#include "config/shipped_base_apk.h"
#include "app/startup_core.h"
#include "project/project.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "ui/message_box_win.h"
#include "ui/picture_win.h"
#include "ui/rich_label_win.h"

#include <windows.h>
#include <shlobj.h>

namespace tansy {

StartupOptions processStartupOptions() {
    StartupOptions options;
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    options.exePath.assign(path, n);
    char local[MAX_PATH] = {};
    if (SUCCEEDED(
            SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local))) {
        options.localAppData = local;
    }
    options.shippedChecksum = shippedBaseApkDigest();
    return options;
}

int runProgram(const StartupOptions& options) {
    startImaging();
    loadRichLabelLibrary(); // without it rich labels stay empty; nothing else depends on it
    setMessageBoxFont("Lucida Console", 10, 0x000000, 0xFFFFFF);

    InstallLayout& layout = installLayout();
    layout = computeInstallLayout(options.exePath, options.localAppData);
    // Existing folders and failures are both fine: every later write is silent.
    CreateDirectoryA((layout.localAppData + "\\" + layout.programName).c_str(), nullptr);
    files::createFolders(layout.settingsFolder + "system\\framework\\");

    // Tools started by bare name are found in our tools folder first, then in
    // the platform-tools unpacked on first need and in the folder of an adb
    // the user chose instead.
    std::string iniText;
    files::readWholeFile(layout.iniPath, iniText);
    // Only a platform-tools folder that holds adb goes on PATH: a program
    // started many times in one process (the Windows-side tests, each with a
    // settings folder of its own) would otherwise lengthen PATH at every
    // start, past what the command interpreter reads.
    const std::string ownAdb = readIniValue(iniText, "Config", kOwnAdbFolderKey).value_or("");
    const std::string platformTools = platformToolsFolder(layout.settingsFolder);
    const bool unpacked = files::fileExists(platformTools + "adb.exe");
    SetEnvironmentVariableA("PATH", pathWithToolFolders(layout.installFolder + "tools",
                                                        unpacked ? platformTools : std::string(),
                                                        ownAdb, environmentValue("PATH"))
                                        .c_str());
    // apkweld keeps the default key in the user's settings folder, which an
    // uninstall or an upgrade never removes (and makes it there on first need).
    std::string keyFolder = layout.settingsFolder;
    if (!keyFolder.empty()) keyFolder.pop_back();
    SetEnvironmentVariableA("APKWELD_DEFAULT_KEY_FOLDER", keyFolder.c_str());

    LanguagePack& pack = languagePack();
    pack = LanguagePack();
    TestLanguage test = readTestLanguage(layout.installFolder);
    if (test.present) {
        pack.languageText = test.text;
        pack.testLanguageCode = test.code;
    }
    buildLanguageMenu(test.present ? test.menuCaption : std::string());
    buildProjectMenu();

    Settings& s = settings();
    s = loadSettings(layout.iniPath);
    gProject.connectionKind = kConnectionComputerFolder;

    checkLanguageItem(settleStartupLanguage(s, pack), true);
    applyStartSettings(s, options.shippedChecksum, layout.installFolder);
    // The project menu speaks the chosen language from the start.
    std::string projectsText = screenTextIn(pack.languageText, 2);
    setProjectMenuCaptions(labelTextIn(projectsText, 11), labelTextIn(projectsText, 12),
                           labelTextIn(projectsText, 13));
    setProjectMenuExportCaption(labelTextIn(projectsText, 16));

    mainWindowRecreated() = false;
    createMainWindow(productCaption(s.nuvVersion), kMainClientWidth, kMainClientHeight);
    return 0;
}

} // namespace tansy
