// Screen 2, the projects. The tiles, the home line and the zoom controls
// arrive with the projects screen itself; until then the screen is empty.
#include "app/main_window_win.h"
#include "screens/screens_win.h"

namespace tansy {

void showProjectsScreen() {
    beginScreen(kScreenProjects);
}

void onProjectsCommand(int, int) {}

} // namespace tansy
