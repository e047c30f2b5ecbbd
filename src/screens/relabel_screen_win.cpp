// The relabelling of the screen being shown after a language switch.
#include "config/install_layout.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "screens/relabel.h"
#include "config/settings.h"
#include "project/names.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

namespace tansy {

void relabelScreen() {
    Settings& s = settings();
    // Saves the chosen language before loading it.
    writeSetting("language_code", s.languageCode);
    // The language must be loaded before loadScreenText, and the context below reads the pack only
    // after both.
    loadLanguage(s.languageCode);
    const int screen = currentScreen();
    loadScreenText(screen);

    RelabelContext context;
    context.screen = screen;
    context.controlCount = controlCount();
    context.screenText = languagePack().screenText;
    context.homeDirectory = s.homeDirectory;
    context.connectionScreenText = screenTextIn(languagePack().languageText, 3);
    context.connectionKind = gProject.connectionKind;
    context.deviceName = deviceNameNow();
    context.deviceStorageRoot = deviceStorageRootNow();
    context.appName = gProject.app.text(ProjectApp::appName);
    context.versionName = gProject.app.text(ProjectApp::versionName);
    // The result fields are read only while the build result screen is shown.
    if (screen == kScreenResult) {
        context.resultShown = resultShown();
        context.projectBaseName = projectBaseName(gProject);
    }
    if (screen == kScreenAdvanced) {
        // Reads the folder from its edit, so unsaved typing is kept in the storage texts.
        context.appFolder = controlText(1003);
        relabelAdvancedCertificates();
    }
    // Control i has the id kLanguageButtonId + i; an empty text leaves that control as it is.
    for (int i = 1; i <= controlCount(); ++i) {
        std::string text = relabelText(context, i);
        if (!text.empty()) setControlText(kLanguageButtonId + i, text);
    }
    // The projects screen redraws its tiles and menus itself after the labels are set.
    if (screen == kScreenProjects) relabelProjectsScreen();
    relabelWizardScreen(screen);
}

} // namespace tansy
