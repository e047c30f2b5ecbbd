// The main window as the window a build reports to.
#pragma once

#include "project/build_window_win.h"

namespace tansy {

// Owned by mainWindow(), run by startWorker, reporting through postToMain.
// One instance serves every build: it holds nothing.
BuildWindow& mainBuildWindow();

} // namespace tansy
