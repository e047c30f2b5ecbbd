// tansyapk show: the project's fields, as text or JSON.
#include "commands.h"
#include "project_view.h"
#include "system.h"

namespace tansyapk {

int showCommand(const ShowOptions& options) {
    LoadedProject loaded;
    if (int rc = loadProjectFile(options.projectPath, loaded)) return rc;
    // JSON is UTF-8 everywhere; the text is the system's own.
    writeText(Stream::out,
              options.json ? projectJson(loaded.project) : hostText(projectText(loaded.project)));
    return kExitSuccess;
}

} // namespace tansyapk
