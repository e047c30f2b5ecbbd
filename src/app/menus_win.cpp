/*
 * Builds the two popup menus into file-scope handles and lets callers rename, enable, check and
 * read their items. Each build destroys the menu it replaces, and until a build has run the handle
 * is null, so the setters and getters act on no menu. Project menu items are addressed by command
 * number, except install, which carries a submenu and is addressed by its position. chooseLanguage
 * links the menu to the window: it shows the language menu at the cursor, turns the chosen item
 * into a code through decideLanguageChange, moves the check mark, stores the code in the settings
 * and relabels the screen.
 */
#include "app/menus_win.h"

#include "app/main_window_win.h"
#include "app/screen_routes_win.h"
#include "config/settings.h"
#include "language/language.h"
#include "platform/shell_seam_win.h"
#include "platform/wide_text_win.h"

namespace tansy {
namespace {

HMENU gLanguageMenu = nullptr;
HMENU gProjectMenu = nullptr;

// Destroying the old menu first means a rebuild leaves no earlier menu behind; on the first build
// the handle is null and nothing is destroyed.
void replace(HMENU& menu, HMENU fresh) {
    if (menu) DestroyMenu(menu);
    menu = fresh;
}

} // namespace

void buildLanguageMenu(const std::string& testCaption) {
    HMENU menu = CreatePopupMenu();
    const wchar_t* captions[] = {L"English",    L"Fran\u00e7ais",  L"Deutsch",
                                 L"Nederlands", L"Portugu\u00eas", L"Romanian"};
    // Command numbers follow the captions' order, so "English" is 1 and "Romanian" 6; the test
    // language, when there is one, takes 7.
    UINT_PTR item = 1;
    for (const wchar_t* caption : captions)
        AppendMenuW(menu, MF_STRING, item++, caption);
    if (!testCaption.empty()) AppendMenuW(menu, MF_STRING, 7, toWide(testCaption).c_str());
    replace(gLanguageMenu, menu);
}

void buildProjectMenu() {
    HMENU menu = CreatePopupMenu();
    HMENU install = CreatePopupMenu();
    AppendMenuW(install, MF_STRING, 4, L"WiFi");
    AppendMenuW(install, MF_STRING, 5, L"USB");
    AppendMenuW(menu, MF_STRING, 1, L"build");
    AppendMenuW(menu, MF_STRING, 2, L"modify");
    // With MF_POPUP the submenu's handle takes the place of a command id, so the commands this
    // part of the menu returns are WiFi 4 and USB 5.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(install), L"install");
    AppendMenuW(menu, MF_STRING, 6, L"Export for Google Play (.aab)");
    replace(gProjectMenu, menu);
}

namespace {
// Item 3 is a submenu, found by its position rather than by a number.
constexpr UINT kInstallPosition = 2;

void setCaption(UINT item, UINT how, const std::string& caption) {
    if (caption.empty()) return;
    std::wstring text = toWide(caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    // The third argument is TRUE only for MF_BYPOSITION, so item is read as a position there and
    // as a command number otherwise; dwTypeData points into text, which lives until the function
    // returns.
    SetMenuItemInfoW(gProjectMenu, item, how == MF_BYPOSITION, &info);
}
} // namespace

void setProjectMenuCaptions(const std::string& build, const std::string& modify,
                            const std::string& install) {
    setCaption(1, MF_BYCOMMAND, build);
    setCaption(2, MF_BYCOMMAND, modify);
    setCaption(kInstallPosition, MF_BYPOSITION, install);
}

void setProjectMenuExportCaption(const std::string& exportCaption) {
    setCaption(6, MF_BYCOMMAND, exportCaption);
}

void enableProjectInstall(bool enabled) {
    EnableMenuItem(gProjectMenu, kInstallPosition,
                   MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool projectInstallEnabled() {
    UINT state = GetMenuState(gProjectMenu, kInstallPosition, MF_BYPOSITION);
    // GetMenuState gives -1 when no item is found at that position, and that counts as not
    // enabled.
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

std::string projectMenuCaption(int item) {
    wchar_t text[128] = {};
    // Item 3 has no command number of its own, so it is read by position; other numbers are read
    // as commands, and captions longer than 127 characters are cut to fit the buffer.
    if (item == 3) {
        GetMenuStringW(gProjectMenu, kInstallPosition, text, 128, MF_BYPOSITION);
    } else {
        GetMenuStringW(gProjectMenu, static_cast<UINT>(item), text, 128, MF_BYCOMMAND);
    }
    std::wstring w(text);
    return utf16ToAnsi(std::u16string(w.begin(), w.end()));
}

HMENU languageMenu() {
    return gLanguageMenu;
}
HMENU projectMenu() {
    return gProjectMenu;
}

void checkLanguageItem(int item, bool checked) {
    CheckMenuItem(gLanguageMenu, static_cast<UINT>(item),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool languageItemChecked(int item) {
    UINT state = GetMenuState(gLanguageMenu, static_cast<UINT>(item), MF_BYCOMMAND);
    // As with the install item, -1 (no such item) counts as unchecked.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

void chooseLanguage() {
    POINT at;
    GetCursorPos(&at);
    int chosen = trackPopupMenu(languageMenu(), mainWindow(), at);
    Settings& s = settings();
    // The code list includes the test language's code, so item 7 can be chosen like the others;
    // when nothing changed the function returns before the settings or the marks are touched.
    LanguageChange change = decideLanguageChange(languageCodeList(languagePack().testLanguageCode),
                                                 s.languageCode, chosen);
    if (!change.changed) return;
    // Zero means there is no previously checked item to clear.
    if (change.uncheckItem) checkLanguageItem(change.uncheckItem, false);
    s.languageCode = change.newCode;
    checkLanguageItem(change.checkItem, true);
    // Runs only after the new code is stored in the settings.
    relabelScreen();
}

} // namespace tansy
