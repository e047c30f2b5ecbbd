// Entry points of a screen and a window that are built elsewhere; the wizard
// screens call them here until they arrive.
#include "app/main_window_win.h"
#include "screens/screens_win.h"

namespace tansy {

// The app details screen arrives with its own Part of the wizard; until then
// it is an empty screen.
void showDetailsScreen() {
    beginScreen(kScreenDetails);
}

// The read-me window follows the project's connection kind, which the help
// screen number was chosen from.
void openReadMeWindow(int) {
    showReadMe();
}

} // namespace tansy
