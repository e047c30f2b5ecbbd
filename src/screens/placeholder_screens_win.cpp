// Entry points of the screens that are still to come (build result): the
// projects screen already leads to them. Until each arrives, its entry shows
// the empty screen so that the routes can be followed and tested.
#include "app/main_window_win.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

namespace tansy {

std::vector<std::string>& localFiles() {
    return wizardFiles().localFiles;
}

bool sourcesListed(int connectionKind) {
    return !fileListOf(connectionKind).empty();
}

void showResultScreen() {
    beginScreen(kScreenResult);
}

} // namespace tansy
