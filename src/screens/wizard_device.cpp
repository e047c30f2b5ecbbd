#include "config/install_layout.h"
#include "app/device_events_posted.h"
#include "common/messages.h"
#include "config/settings.h"
#include "device/device_access.h"
#include "screens/wizard_state.h"

namespace tansy {
namespace {

DeviceContext contextFor(int connectionKind) {
    DeviceContext context;
    context.toolsFolder = installLayout().toolsFolder;
    context.homeDirectory = settings().homeDirectory;
    context.connectionKind = static_cast<ConnectionKind>(connectionKind);
    return context;
}

} // namespace

void gatherDeviceFiles(int connectionKind, const std::function<bool()>& stillCurrent) {
    const DeviceContext context = contextFor(connectionKind);
    DeviceState& state = deviceState();
    if (stillCurrent()) postToMain(MsgDeviceSearchStarted);
    state.deviceName = detectDevice(context, state);
    if (!stillCurrent()) return;
    if (state.deviceName.empty()) {
        postToMain(MsgNoDevice, 0);
        return;
    }
    sendToMain(MsgDeviceFoundSync);
    postToMain(MsgDeviceFound);
    listDevice(context, state);
    if (!stillCurrent()) return;
    postToMain(state.deviceStorageRoot.empty() ? MsgNoInterpreter : MsgAnalysisDone, 0);
}

void copyFromDevice(int connectionKind, const std::string& mainProgram,
                    const std::vector<std::string>& projectFiles,
                    const std::function<void()>& analyseMainProgram) {
    CopyJob job{mainProgram, projectFiles, analyseMainProgram};
    copyProjectFromDevice(contextFor(connectionKind), deviceState(), job, postedDeviceEvents());
}

void installBuiltApk(int connectionKind, const std::string& apkPath,
                     const std::string& packageName) {
    std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
    installApk(contextFor(connectionKind), deviceState(), InstallJob{apkPath, packageName},
               postedDeviceEvents());
}

void launchBuiltApp(const std::string& packageName) {
    std::lock_guard<std::mutex> oneAtATime(deviceWorkLock());
    launchApp(contextFor(kConnectionUsb), packageName, postedDeviceEvents());
}

std::string installStatusNow() {
    return deviceState().installStatus;
}

} // namespace tansy
