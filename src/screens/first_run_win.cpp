// Screen 1: the first run, where the user chooses the home directory in
// which every project, build script and APK will live.
#include "screens/home_check.h"
#include "config/install_layout.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "config/settings.h"
#include "common/text.h"
#include "common/addresses.h"
#include "platform/shell_seam_win.h"
#include "screens/screens_win.h"
#include "ui/message_box_win.h"

namespace tansy {
namespace {

enum FirstRunControl : int {
    kTitle = 1001,
    kExplanation = 1002,
    kSelect = 1003,
    kFolder = 1004,
    kDonation = 1005,
    kNext = 1006,
};

constexpr COLORREF kTitleGreen = RGB(80, 120, 80);
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);

// Shown in every language: it names the interpreter's web site.
constexpr char kDonationHint[] = "Support NUV-BASIC! at nuv.example.com";

std::string labelOr(int n, const char* fallback) {
    std::string text = labelText(n);
    return text.empty() ? fallback : text;
}

// The chosen folder, without its trailing "\", blue and clickable; long
// paths lose their middle to an ellipsis.
void showChosenFolder() {
    const std::string& home = settings().homeDirectory;
    replaceLabel(kFolder, home.substr(0, home.size() - 1), 148, 141, 484, 13, mainFonts().link,
                 kLinkBlue, SS_NOTIFY | SS_PATHELLIPSIS);
    markClickable(kFolder);
}

void selectFolder() {
    std::string path = trimBlanks(chooseSavePath({mainWindow(), labelText(11), labelText(12)}));
    std::size_t slash = path.rfind('\\');
    // The dialog answers with a full path; anything else is no folder.
    if (path.empty() || slash == std::string::npos) return;
    settings().homeDirectory = path.substr(0, slash + 1);
    showChosenFolder();
    EnableWindow(GetDlgItem(mainWindow(), kNext), TRUE);
}

} // namespace

void showFirstRunScreen() {
    beginScreen(kScreenFirstRun);
    const MainFonts& fonts = mainFonts();
    addLabel(labelOr(1, "Welcome to") + " " + kProductName, 8, 28, 580, 26, fonts.title,
             kTitleGreen);
    addLabel(labelOr(2, "This is your first time here, please chose a target folder where your "
                        "APKs will be created:"),
             8, 80, 624, 26, fonts.regular);
    addButton(labelOr(3, "Select"), 8, 136, 120, 24, fonts.regular);
    addLabel("<" + labelOr(4, "no folder selected") + ">", 148, 141, 624, 13, fonts.regular,
             RGB(0, 0, 0), SS_NOTIFY);
    addLabel(kDonationHint, 8, 370, 320, 13, fonts.link, kLinkBlue, SS_NOTIFY);
    markClickable(kDonation);
    HWND next = addButton(labelOr(6, "Next >"), 532, 360, 100, 32, fonts.regular);
    EnableWindow(next, FALSE);
}

void onFirstRunCommand(int id, int code) {
    const bool clicked = code == 0 || code == 1;
    switch (id) {
    case kSelect:
        if (clicked) selectFolder();
        break;
    case kFolder:
        // Quoted, so that a folder name cannot read as one of explorer's switches.
        if (code == 0 && !settings().homeDirectory.empty()) {
            shellOpen("explorer.exe", "\"" + settings().homeDirectory + "\"");
        }
        break;
    case kDonation:
        if (code == 0) shellOpen(kPublicationSite, "");
        break;
    case kNext:
        if (clicked && !settings().homeDirectory.empty()) {
            writeSetting("apk_folder", settings().homeDirectory);
            showProjectsScreen();
        }
        break;
    default:
        break;
    }
}

int checkHomeWritable() {
    const std::string& home = settings().homeDirectory;
    if (canWriteInFolder(home)) return 1;
    showMessageBox(mainWindow(), notWritableMessage(home), kProductName, MB_OK | MB_ICONWARNING);
    return 0;
}

} // namespace tansy
