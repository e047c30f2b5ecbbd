// Screen 9, about: five coloured tabs (the author's note with the donation
// picture, the changelog under a line of system information, thanks, the
// tools used and the licence) and Back, which makes the main window again.
#include "language/language.h"
#include "app/main_window_win.h"
#include "config/settings.h"
#include "common/addresses.h"
#include "net/java_probe.h"
#include "net/system_info.h"
#include "platform/shell_seam_win.h"
#include "screens/about_texts.h"
#include "screens/screens_win.h"
#include "ui/colour_tabs_win.h"
#include "ui/picture_win.h"
#include "ui/rich_label_win.h"

#include <memory>

namespace tansy {
namespace {

// The ids onAboutCommand switches on. kDonatePicture and the rich-label ids are given to the
// controls created in showAboutScreen.
enum AboutControl : int {
    kTabs = 1001,
    kBack = 1002,
    kDonatePicture = 1010,
    kNote = 1011,
    kChangelog = 1020,
    kThanks = 1030,
    kComponents = 1040,
    kLicence = 1050,
};

constexpr COLORREF kTabGrey = RGB(120, 120, 120);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Lives with the screen; the next about screen or the window's end releases it.
std::unique_ptr<ColorTabs> gTabs;

HWND addPage(const char* caption) {
    // Every page is a grey tab with white caption text. Its id is then replaced by one from the
    // screen's reserved range.
    HWND page = gTabs->AddTab(caption, kTabGrey, kWhite);
    // An id of the screen's range, so that leaving the screen removes it.
    SetWindowLongPtrW(page, GWLP_ID, reserveControlId());
    return page;
}

void addRichPage(HWND page, int id, int x, int y, int width, int height,
                 const std::string& markup) {
    createRichLabel(page, id, x, y, width, height);
    prepareRichLabel(page, id, markup);
}

} // namespace

// Order matters here: gTabs must exist before any addPage call, because addPage dereferences it.
// Assigning a new ColorTabs releases the one left by an earlier visit to the screen.
void showAboutScreen() {
    beginScreen(kScreenAbout);
    gTabs = std::make_unique<ColorTabs>();
    HWND tabs =
        gTabs->Create(mainWindow(), reserveControlId(), 10, 20, 625, 350, RGB(0, 0, 0), kWhite);
    SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(mainFonts().regular), FALSE);
    std::string back = labelText(2);
    addButton(back.empty() ? "Back" : back, 532, 360, 100, 32, mainFonts().regular);

    HWND note = addPage(kAboutTabs[0]);
    // SS_NOTIFY makes the static control report clicks. These reach onAboutCommand with the id
    // kDonatePicture and code 0, which is STN_CLICKED.
    HWND donate = createPicture(note, kDonatePicture, 5, 118, 147, 47, SS_NOTIFY);
    drawBitmapResource(donate, "DONATE", 0, 0, 147, 47);
    redrawPicture(donate);
    markClickable(kDonatePicture);
    addRichPage(note, kNote, 155, 52, 453, 252, aboutNotePage());

    // The facts are gathered each time the screen is shown, so the system and Java lines reflect
    // the current settings and probe results.
    SystemFacts facts;
    facts.nuvVersion = settings().nuvVersion;
    facts.osName = osName();
    facts.osBitness = osBitness();
    facts.cpuBitness = cpuBitness();
    facts.javaProbed = javaFound().probed;
    facts.javaFound = javaFound().found;
    facts.javaVersion = javaFound().version;
    addRichPage(addPage(kAboutTabs[1]), kChangelog, 5, 2, 603, 302, aboutChangelogPage(facts));
    addRichPage(addPage(kAboutTabs[2]), kThanks, 5, 2, 603, 302, aboutThanksPage());
    addRichPage(addPage(kAboutTabs[3]), kComponents, 5, 2, 603, 302, aboutComponentsPage());
    addRichPage(addPage(kAboutTabs[4]), kLicence, 5, 2, 603, 302, aboutLicencePage());
}

void onAboutCommand(int id, int code) {
    switch (id) {
    case kDonatePicture:
        if (code == 0) shellOpen(kDonationPage, "");
        break;
    case kBack:
        if (code == 0 || code == 1) {
            // The tabs are released before the main window is rebuilt, so onAboutMessage stops
            // handling messages as soon as gTabs is null.
            gTabs.reset();
            recreateMainWindow();
        }
        break;
    default:
        break;
    }
}

bool onAboutMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    // Without tabs (another screen, or after Back) every message is left to other handlers.
    if (!gTabs) return false;
    if (message == WM_DRAWITEM) {
        *result = gTabs->DrawItem(mainWindow(), LOWORD(wParam), wParam,
                                  reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return *result != 0;
    }
    if (message != WM_NOTIFY) return false;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // Tab notifications are tried first. Link clicks from a rich label come next; the label's
    // parent is its tab page, which openLinkOnClick receives with the label's id.
    if (gTabs->Notify(mainWindow(), header)) {
        *result = 0;
        return true;
    }
    if (header->code == EN_LINK) {
        *result = openLinkOnClick(GetParent(header->hwndFrom), static_cast<int>(header->idFrom),
                                  *reinterpret_cast<const ENLINK*>(lParam));
        return true;
    }
    return false;
}

ColorTabs* aboutTabs() {
    // Returns null whenever the about screen is not showing.
    return gTabs.get();
}

} // namespace tansy
