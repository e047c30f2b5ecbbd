#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/listing.h"

namespace tansy {
namespace {

const char kInterpreterFolder[] = "nuv-basic";

bool holdsInterpreter(const DeviceContext& context, const std::string& folder) {
    std::string output =
        runCaptured(CommandLine("adb shell ls ").bare(folder), context.toolsFolder);
    return output.find(kInterpreterFolder) != std::string::npos;
}

void findRootOverUsb(const DeviceContext& context, DeviceState& state) {
    if (holdsInterpreter(context, "/mnt/sdcard/")) state.deviceStorageRoot = "/mnt/sdcard/";
    if (holdsInterpreter(context, "/sdcard/")) state.deviceStorageRoot = "/sdcard/";
    if (!state.deviceStorageRoot.empty()) return;
    std::string external = runCaptured("adb shell echo $EXTERNAL_STORAGE", context.toolsFolder);
    while (!external.empty() && external.back() == '/')
        external.pop_back();
    external += '/';
    if (holdsInterpreter(context, external)) state.deviceStorageRoot = external;
}

void findRootOverWifi(DeviceState& state) {
    size_t lf = state.wifiReply.find('\n');
    if (lf == std::string::npos) return;
    state.deviceStorageRoot = state.wifiReply.substr(0, lf);
    state.wifiReply.erase(0, lf + 1);
}

} // namespace

void findStorageRoot(const DeviceContext& context, DeviceState& state) {
    state.deviceStorageRoot.clear();
    if (context.connectionKind == kConnectionUsb)
        findRootOverUsb(context, state);
    else if (context.connectionKind == kConnectionWifi)
        findRootOverWifi(state);
}

void listDevice(const DeviceContext& context, DeviceState& state) {
    findStorageRoot(context, state);
    if (state.deviceStorageRoot.empty()) return;
    state.deviceFiles.clear();
    if (context.connectionKind == kConnectionUsb) {
        std::string listing =
            runCaptured(CommandLine("adb shell ls -l -R ").quoted(state.deviceStorageRoot),
                        context.toolsFolder);
        parseRecursiveListing(listing, state.deviceStorageRoot, state.deviceFiles);
    } else if (context.connectionKind == kConnectionWifi) {
        const std::string marker = "**full listing**";
        if (state.wifiReply.find(marker) != std::string::npos)
            parseRecursiveListing(std::string_view(state.wifiReply).substr(marker.size()),
                                  state.deviceStorageRoot, state.deviceFiles);
        else
            parsePlainList(state.wifiReply, state.deviceFiles);
    }
}

} // namespace tansy
