// The device values a worker is handed when it starts.
#pragma once

#include "config/install_layout.h"
#include "config/settings.h"
#include "device/device_state.h"
#include "project/project.h"

namespace tansy {

// How the device is reached (the project's connectionKind: the project owns
// it), the tools folder and the home directory, copied on the user-interface
// thread each time a worker starts. Nothing keeps a context between two
// workers, so there is no second connectionKind to keep in step.
DeviceContext deviceContextFor(const Project& project, const InstallLayout& layout,
                               const Settings& settings);

} // namespace tansy
