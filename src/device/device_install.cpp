#include "common/text.h"
#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/device_events.h"
#include "device/wifi_link.h"
#include "platform/files.h"

namespace tansy {
namespace {

bool installOverUsb(const DeviceContext& context, DeviceState& state, const InstallJob& job,
                    std::string& result) {
    DeviceContext usb = context;
    usb.connectionKind = kConnectionUsb;
    state.deviceName = detectDevice(usb, state);
    if (state.deviceName.empty()) {
        result = "No Android device found over USB";
        return false;
    }
    run("adb kill-server", "");
    pumpWait(500);
    // Removes an earlier installation and its data; a package that was not
    // installed is no error.
    runCaptured(CommandLine("adb uninstall ").bare(job.packageName), context.toolsFolder);
    result = runCaptured(CommandLine("adb install ").quoted(job.apkPath), context.toolsFolder);
    // adb repeats the package's path in its failure message: "success" or
    // brackets in that path are not adb's verdict.
    std::string adbWords = replaceAll(result, job.apkPath, "");
    if (ansiLower(adbWords).find("success") != std::string::npos) return true;
    result = installFailureText(result, job.apkPath);
    return false;
}

} // namespace

std::string installFailureText(const std::string& output, const std::string& apkPath) {
    const std::string adbWords = apkPath.empty() ? output : replaceAll(output, apkPath, "");
    size_t open = adbWords.find('[');
    if (open == std::string::npos) return output;
    size_t close = adbWords.find(']', open + 1);
    if (close == std::string::npos) return output;
    return adbWords.substr(open, close - open + 1);
}

void installApk(const DeviceContext& context, DeviceState& state, const InstallJob& job,
                DeviceEvents& events) {
    state.installStatus = "installation in progress";
    events.installStarted();
    std::string result;
    bool installed;
    if (!files::fileExists(job.apkPath)) {
        // Neither link would say why: adb prints its own words, the WiFi
        // link only that the transfer failed.
        installed = false;
        result = "The APK was not found: " + job.apkPath + " (build it first)";
    } else if (context.connectionKind == kConnectionWifi) {
        installed = uploadOverWifi(state, job.apkPath);
        if (!installed) result = "Error during WiFi transfer";
    } else {
        installed = installOverUsb(context, state, job, result);
    }
    state.installStatus = result;
    events.installFinished(installed);
    pumpWait(500);
    events.workerFinished();
}

void launchApp(const DeviceContext& context, const std::string& packageName, DeviceEvents& events) {
    run("adb kill-server", "");
    pumpWait(500);
    runCaptured(CommandLine("adb shell am start -n ")
                    .bare(packageName)
                    .fixed("/")
                    .bare(packageName)
                    .fixed(".Basic"),
                context.toolsFolder);
    pumpWait(500);
    events.workerFinished();
}

} // namespace tansy
