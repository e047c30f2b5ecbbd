// The project and device access share one ConnectionKind, and a worker's
// device context takes the project's value rather than keeping one of its own.
#include "app/device_context.h"
#include "device/device_state.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace tansy {
namespace {

static_assert(std::is_same_v<decltype(Project::connectionKind), ConnectionKind>);
static_assert(std::is_same_v<decltype(DeviceContext::connectionKind), ConnectionKind>);
static_assert(sizeof(ConnectionKind) == 4, "the project file stores it in 32 bits");

TEST(DeviceContext, TakesTheProjectsConnectionAndTheProgramsFolders) {
    InstallLayout layout;
    layout.toolsFolder = "C:\\Tansy\\tools\\";
    Settings settings;
    settings.homeDirectory = "C:\\Users\\me\\APKs\\";
    for (ConnectionKind kind : {kConnectionComputerFolder, kConnectionWifi, kConnectionUsb}) {
        Project project;
        project.connectionKind = kind;
        DeviceContext context = deviceContextFor(project, layout, settings);
        EXPECT_EQ(context.connectionKind, kind);
        EXPECT_EQ(context.toolsFolder, "C:\\Tansy\\tools\\");
        EXPECT_EQ(context.homeDirectory, "C:\\Users\\me\\APKs\\");
    }
}

} // namespace
} // namespace tansy
