/*
 * Routes each command of the main window to the handler of the screen it came from, through a
 * fixed table of screen numbers and handlers; a screen with no entry ignores the command.
 */
#include "screens/screens_win.h"

#include "app/main_window_win.h"

namespace tansy {

void onScreenCommand(int screen, int id, int code) {
    using Handler = void (*)(int, int);
    struct Route {
        int screen;
        Handler handler;
    };
    static const Route kRoutes[] = {
        {kScreenFirstRun, onFirstRunCommand},
        {kScreenProjects, onProjectsCommand},
        {kScreenConnection, onConnectionCommand},
        {kScreenSelection, onSelectionCommand},
        {kScreenCopy, onCopyCommand},
        {kScreenDetails, onDetailsCommand},
        {kScreenAdvanced, onAdvancedCommand},
        {kScreenResult, onResultCommand},
        {kScreenAbout, onAboutCommand},
    };
    // The scan does not stop at a match, so every entry for that screen runs.
    for (const Route& r : kRoutes) {
        if (r.screen == screen) r.handler(id, code);
    }
}

} // namespace tansy
