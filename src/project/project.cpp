/*
 * Defines the program's current project and the values a new project starts with. resetProject
 * drops the file list so it reads as no list, not an empty one. It zeroes both byte blocks and
 * then writes the defaults over them.
 */
#include "project/project.h"

#include "project/permission_table.h"

namespace tansy {

Project gProject;

// permission(21) lands at 2668 + 4 * 21 = 2752, so the flags neither overlap encryptSources nor
// leave a gap before it.
static_assert(ProjectApp::permission(kPermissionCount).offset == ProjectApp::encryptSources.offset,
              "the permission flags fill the room up to encryptSources");

void resetProject(Project& project) {
    project.projectFiles.reset();

    ProjectApp& app = project.app;
    // Zeroed first, so no bytes from the previous project remain behind the terminators that
    // setText writes.
    app.clear();
    app.setText(ProjectApp::splashColor, "FFFFFF");
    app.setValue(ProjectApp::splashDisplay, 1);
    app.setValue(ProjectApp::splashTime, 1500);
    app.setText(ProjectApp::loadingMessage, "Standby for initial file loading.");
    app.setText(ProjectApp::progressMarker, ".");
    // Also clears sourceAnalysed, so the next analysis may tick permissions.
    resetPermissions(project);

    ProjectConsole& console = project.console;
    console.clear();
    console.setText(ProjectConsole::fontColor, "0xff000000");
    console.setText(ProjectConsole::backgroundColor, "0xffffffff");
    console.setText(ProjectConsole::emptyColor, "0xff006478");
    console.setValue(ProjectConsole::screenOrientation, 1);
    console.setValue(ProjectConsole::fontSize, 2);
    console.setValue(ProjectConsole::fontTypeface, 1);
    console.setValue(ProjectConsole::linedConsole, 1);
}

} // namespace tansy
