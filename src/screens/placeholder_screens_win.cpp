// Entry points of the screens that are still to come (connection, selection,
// build result): the projects screen and the animations already lead to them.
// Until each arrives, its entry shows the empty screen so that the routes can
// be followed and tested.
#include "app/main_window_win.h"
#include "device/device_state.h"
#include "screens/screens_win.h"

namespace tansy {

void showConnectionScreen() {
    beginScreen(kScreenConnection);
}

std::vector<std::string>& localFiles() {
    static std::vector<std::string> files;
    return files;
}

bool sourcesListed(int connectionKind) {
    return connectionKind == kConnectionComputerFolder ? !localFiles().empty()
                                              : !deviceState().deviceFiles.empty();
}

void showSelectionScreen() {
    beginScreen(kScreenSelection);
}

void showResultScreen() {
    beginScreen(kScreenResult);
}

} // namespace tansy
