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
    // The build result screen: what it shows, and the APK's base name.
    int resultShown = 0; // a ResultShown value
    std::string projectBaseName{};
};

std::string relabelText(const RelabelContext& context, int control);

//--- the build result screen's texts
// What the build result screen shows: the build running, its success (also
// after an installation), its failure, or an installation running.
enum ResultShown : int {
    kResultBuilding = 0,
    kResultSucceeded = 1,
    kResultFailed = 2,
    kResultInstalling = 3,
};
// The label with every "APK" replaced by the APK's file name (base + ".apk").
std::string withApkName(const std::string& label, const std::string& baseName);
// The installed notice: the question cut after its last "." (the whole text
// when it has none).
std::string installedNotice(const std::string& question);

} // namespace tansy
