#include "common/text.h"
#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/device_events.h"
#include "device/listing.h"
#include "device/local_files.h"
#include "device/wifi_link.h"
#include "platform/files.h"

namespace tansy {
namespace {

std::string localForm(std::string_view devicePath) {
    return replaceAll(devicePath, "/", std::string(1, localfs::kSeparator));
}

bool fetchOverUsb(const DeviceContext& context, const std::string& devicePath,
                  const std::string& localFile) {
    std::string output =
        runCaptured(CommandLine("adb pull ").quoted(devicePath).fixed(" ").quoted(localFile),
                    context.toolsFolder);
    // adb names both paths in its error messages; only its own words may say
    // that the file was copied, not a path that happens to hold "bytes".
    std::string adbWords = replaceAll(replaceAll(output, devicePath, ""), localFile, "");
    return ansiLower(adbWords).find("bytes") != std::string::npos;
}

bool fetchOverWifi(DeviceState& state, const std::string& devicePath,
                   const std::string& localFile) {
    std::string content;
    if (!downloadOverWifi(state, devicePath, content)) return false;
    localfs::deleteFile(localFile);
    return files::writeWholeFile(localFile, content);
}

bool copyEntries(const DeviceContext& context, DeviceState& state, const CopyJob& job,
                 DeviceEvents& events) {
    if (state.deviceName.empty()) state.deviceName = detectDevice(context, state);
    if (state.deviceName.empty()) return false;
    if (state.deviceStorageRoot.empty()) findStorageRoot(context, state);
    if (state.deviceStorageRoot.empty()) return false;
    events.copyingFiles();

    if (!fetchFile(context, state, job.mainProgram, context.homeDirectory)) return false;
    for (const std::string& entry : job.projectFiles) {
        std::string path = entry.empty() ? std::string() : entry.substr(1);
        if (endsWith(path, "/")) {
            if (!isSafeRelativePath(path)) return false;
            localfs::createFolderTree(context.homeDirectory + localForm(path));
        } else if (!fetchFile(context, state, path, context.homeDirectory)) {
            return false;
        }
    }
    if (job.analyseMainProgram) job.analyseMainProgram();
    return true;
}

} // namespace

bool fetchFile(const DeviceContext& context, DeviceState& state, const std::string& devicePath,
               const std::string& targetBase) {
    // An absolute device path lands below the target under its full path.
    std::string_view local = devicePath;
    if (startsWith(local, "/")) local.remove_prefix(1);
    if (!isSafeRelativePath(local) || endsWith(local, "/")) return false;

    size_t slash = devicePath.rfind('/');
    std::string folder =
        targetBase + (slash == std::string::npos ? "" : localForm(devicePath.substr(0, slash + 1)));
    localfs::createFolderTree(folder);
    std::string localFile =
        folder + (slash == std::string::npos ? devicePath : devicePath.substr(slash + 1));
    std::string remote =
        startsWith(devicePath, "/") ? devicePath : state.deviceStorageRoot + devicePath;

    if (context.connectionKind == kConnectionUsb) return fetchOverUsb(context, remote, localFile);
    if (context.connectionKind == kConnectionWifi) return fetchOverWifi(state, remote, localFile);
    return false;
}

void copyProjectFromDevice(const DeviceContext& context, DeviceState& state, const CopyJob& job,
                           DeviceEvents& events) {
    events.deviceFound();
    bool copied = copyEntries(context, state, job, events);
    events.copyFinished(copied);
    pumpWait(500);
    events.workerFinished();
}

} // namespace tansy
