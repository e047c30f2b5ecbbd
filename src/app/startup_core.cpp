/*
 * Settles the start-up language and the first-start settings. settleStartupLanguage returns the
 * language menu item for the stored code, falling back to EN and item 1 for a code not in the
 * list. For a built-in language it loads that language's text as ANSI, then applies the button
 * captions. applyStartSettings records the shipped version and checksum once, and writes the
 * install folder on every start.
 */
#include "app/startup_core.h"

#include "language/builtin_language.h"
#include "config/install_layout.h"
#include "platform/codepage.h"

namespace tansy {

int settleStartupLanguage(Settings& settings, LanguagePack& pack) {
    std::string codes = languageCodeList(pack.testLanguageCode);
    int item = languageMenuNumber(codes, settings.languageCode);
    if (item == 0) {
        settings.languageCode = "EN"; // the file keeps its value until the user picks one
        item = 1;
    }
    if (isBuiltInLanguage(settings.languageCode)) {
        pack.languageText = utf8ToAnsi(builtInLanguageFile(settings.languageCode));
    }
    applyButtonCaptions(readButtonCaptions(pack.languageText));
    return item;
}

void applyStartSettings(Settings& settings, std::string_view shippedChecksum,
                        std::string_view installFolder) {
    // Only an empty version counts as a first start; writing both values makes later starts skip
    // this.
    if (settings.nuvVersion.empty()) {
        settings.nuvVersion = kShippedNuvVersion;
        writeSetting("nuv_version", settings.nuvVersion);
        settings.nuvChecksum = std::string(shippedChecksum);
        writeSetting("nuv_checksum", settings.nuvChecksum);
    }
    writeSetting("nuvta_folder", installFolder);
}

} // namespace tansy
