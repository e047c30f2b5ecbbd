// The two popup menus built at start-up: the language menu of the language
// button and the project menu of the project tiles.
#pragma once

#include <windows.h>

#include <string>

namespace tansy {

// Items 1 "English" ... 6 "Romanian" (never translated), and item 7 with
// testCaption when it is not empty. Replaces a menu built before.
void buildLanguageMenu(const std::string& testCaption);
// Items 1 "build", 2 "modify" and 3 "install", whose submenu holds 4 "WiFi"
// and 5 "USB", then 6 "Export for Google Play (.aab)".
void buildProjectMenu();

// Items 1 to 3 of the project menu get new captions (item 3 keeps its
// submenu); an empty caption leaves its item as it is.
void setProjectMenuCaptions(const std::string& build, const std::string& modify,
                            const std::string& install);
// Item 6 (export for Google Play) gets a new caption; empty leaves it.
void setProjectMenuExportCaption(const std::string& exportCaption);
// Item 3 (install, with its submenu) enabled or greyed.
void enableProjectInstall(bool enabled);
bool projectInstallEnabled();
std::string projectMenuCaption(int item); // items 1 to 3 and 6, ANSI

HMENU languageMenu();
HMENU projectMenu();

// The language button's action: the language menu at the mouse, then the
// current screen relabelled in the chosen language (relabelScreen).
void chooseLanguage();

void checkLanguageItem(int item, bool checked);
bool languageItemChecked(int item);

} // namespace tansy
