#include "app/device_context.h"

namespace tansy {

DeviceContext deviceContextFor(const Project& project, const InstallLayout& layout,
                               const Settings& settings) {
    DeviceContext context;
    context.toolsFolder = layout.toolsFolder;
    context.homeDirectory = settings.homeDirectory;
    context.connectionKind = project.connectionKind;
    return context;
}

} // namespace tansy
