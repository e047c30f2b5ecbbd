// The numbers of the main window's screens, which are also the numbers under
// which the language file keeps each screen's texts (loadScreenText).
#pragma once

namespace tansy {

enum ScreenId : int {
    kScreenSplash = 0,
    kScreenFirstRun = 1,
    kScreenProjects = 2,
    kScreenConnection = 3,
    kScreenSelection = 4,
    kScreenCopy = 5,
    kScreenDetails = 6,
    kScreenAdvanced = 7,
    kScreenResult = 8,
    kScreenAbout = 9,
};

} // namespace tansy
