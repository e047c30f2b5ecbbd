// The read-me window as the wizard screens open it.
#include "app/main_window_win.h"
#include "screens/screens_win.h"

namespace tansy {

// The read-me window follows the project's connection kind, which the help
// screen number was chosen from.
void openReadMeWindow(int) {
    showReadMe();
}

} // namespace tansy
