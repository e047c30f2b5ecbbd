// Entry points of the screens around the app details and advanced settings
// that are built elsewhere (the selection screen before them, the build
// result after them). Until they arrive here, each shows its empty screen so
// that the routes can be followed and tested.
#include "app/main_window_win.h"
#include "screens/screens_win.h"

namespace tansy {

void showSelectionScreen() {
    beginScreen(kScreenSelection);
}

void showResultScreen() {
    beginScreen(kScreenResult);
}

} // namespace tansy
