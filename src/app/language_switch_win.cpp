// The language button: the menu, the switch, and the relabelling of the
// screen being shown.
#include "config/install_layout.h"
#include "language/language.h"
#include "app/main_window_state_win.h"
#include "app/menus_win.h"
#include "app/relabel.h"
#include "config/settings.h"
#include "platform/shell_seam_win.h"
#include "project/names.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

namespace tansy {

void chooseLanguage() {
    POINT at;
    GetCursorPos(&at);
    int chosen = trackPopupMenu(languageMenu(), mainState().window, at);
    Settings& s = settings();
    LanguageChange change = decideLanguageChange(languageCodeList(languagePack().testLanguageCode),
                                                 s.languageCode, chosen);
    if (!change.changed) return;
    if (change.uncheckItem) checkLanguageItem(change.uncheckItem, false);
    s.languageCode = change.newCode;
    checkLanguageItem(change.checkItem, true);
    relabelScreen();
}

void relabelScreen() {
    Settings& s = settings();
    writeSetting("language_code", s.languageCode);
    loadLanguage(s.languageCode);
    MainWindowState& state = mainState();
    loadScreenText(state.currentScreen);

    RelabelContext context;
    context.screen = state.currentScreen;
    context.controlCount = state.controlCount;
    context.screenText = languagePack().screenText;
    context.homeDirectory = s.homeDirectory;
    context.connectionScreenText = screenTextIn(languagePack().languageText, 3);
    context.connectionKind = gProject.connectionKind;
    context.deviceName = deviceNameNow();
    context.deviceStorageRoot = deviceStorageRootNow();
    context.appName = gProject.app.text(ProjectApp::appName);
    context.versionName = gProject.app.text(ProjectApp::versionName);
    if (state.currentScreen == kScreenResult) {
        context.resultShown = resultShown();
        context.projectBaseName = projectBaseName(gProject);
    }
    if (state.currentScreen == kScreenAdvanced) {
        context.appFolder = controlText(1003);
        relabelAdvancedCertificates();
    }
    for (int i = 1; i <= state.controlCount; ++i) {
        std::string text = relabelText(context, i);
        if (!text.empty()) setControlText(kLanguageButtonId + i, text);
    }
    if (state.currentScreen == kScreenProjects) relabelProjectsScreen();
    relabelWizardScreen(state.currentScreen);
}

} // namespace tansy
