// The decisions of the start-up sequence that need no window: the language
// chosen from the settings, and the settings written on every start.
#pragma once

#include "language/language.h"
#include "config/settings.h"

#include <string_view>

namespace tansy {

// Settles languageCode against the code list (an unknown code becomes "EN"
// in memory only), loads the built-in text for a built-in code (a test code
// keeps the test file's text already in pack) and reads the button captions.
// Returns the language menu item that carries the check mark.
int settleStartupLanguage(Settings& settings, LanguagePack& pack);

// The base APK record on a first start ("nuv_version", "nuv_checksum") and
// "nuvta_folder", written at once to the settings file.
void applyStartSettings(Settings& settings, std::string_view shippedChecksum,
                        std::string_view installFolder);

} // namespace tansy
