// The texts a screen's controls get when the language changes while it is
// shown: normally label i for control 1000 + i, with a few exceptions per
// screen. An empty text means the control keeps what it shows.
#pragma once

#include <string>

namespace tansy {

struct RelabelContext {
    int screen = 0;
    int controlCount = 0;
    std::string screenText;    // the new language's texts of that screen
    std::string homeDirectory; // with its trailing "\" when set
    // The screens that choose and copy the program's files.
    std::string connectionScreenText{}; // screen 3's texts, for the lists of screens 4 and 5
    int connectionKind = 1;
    std::string deviceName{};
    std::string deviceStorageRoot{};
    // The advanced settings screen's title and storage texts.
    std::string appName{};
    std::string versionName{};
    std::string appFolder{}; // as its edit shows it
};

std::string relabelText(const RelabelContext& context, int control);

} // namespace tansy
