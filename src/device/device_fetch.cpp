#include "common/text.h"
#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/device_events.h"
#include "device/listing.h"
#include "device/local_files.h"
#include "device/wifi_link.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace tansy {
namespace {

enum class Fetched { kYes, kNameNotCarried, kFailed, kDeviceGone };

// What the fetches of one copy share: over WiFi, the address of the device
// that answered, looked for once per copy and again only after a failure.
struct CopySession {
    const DeviceContext& context;
    DeviceState& state;
    uint32_t address = 0;
};

std::string localForm(std::string_view devicePath) {
    return replaceAll(devicePath, "/", std::string(1, localfs::kSeparator));
}

Fetched fetchOverUsb(CopySession& session, const std::string& remote,
                     const std::string& localFile) {
    // adb gets the device's own bytes for the device path, and both paths
    // whole, without the command interpreter: its code page could carry
    // neither an accented device name nor a "%".
    const std::string remoteBytes = deviceBytesOf(remote);
    const ToolCall pull = ToolCall("adb").fixed("pull").utf8(remoteBytes).text(localFile);
    std::string output = runCaptured(pull, session.context.toolsFolder);
    // adb names both paths in its error messages; only its own words may say
    // that the file was copied, not a path that happens to hold "bytes".
    std::string adbWords = output;
    for (const std::string& path : {remoteBytes, localFile, ansiToUtf8(localFile)})
        adbWords = replaceAll(adbWords, path, "");
    if (ansiLower(adbWords).find("bytes") != std::string::npos) return Fetched::kYes;
    return deviceHoldsStorageRoot(session.context, session.state) ? Fetched::kFailed
                                                                  : Fetched::kDeviceGone;
}

Fetched fetchOverWifi(CopySession& session, const std::string& remote,
                      const std::string& localFile) {
    std::string content;
    bool reached = false;
    bool downloaded = false;
    if (session.address != 0)
        downloaded = downloadFrom(session.address, remote, content, reached);
    if (!downloaded) {
        // The device may have moved to another address (or never been
        // looked for in this copy): once more after a discovery.
        session.address = discoverDevice(session.state);
        if (session.address == 0) return Fetched::kDeviceGone;
        downloaded = downloadFrom(session.address, remote, content, reached);
    }
    if (!downloaded) return reached ? Fetched::kFailed : Fetched::kDeviceGone;
    localfs::deleteFile(localFile);
    return files::writeWholeFile(localFile, content) ? Fetched::kYes : Fetched::kFailed;
}

Fetched fetchOne(CopySession& session, const std::string& devicePath,
                 const std::string& targetBase) {
    // An absolute device path lands below the target under its full path.
    std::string_view local = devicePath;
    if (startsWith(local, "/")) local.remove_prefix(1);
    if (endsWith(local, "/") || !isCopyablePath(local)) return Fetched::kNameNotCarried;

    size_t slash = devicePath.rfind('/');
    std::string folder =
        targetBase + (slash == std::string::npos ? "" : localForm(devicePath.substr(0, slash + 1)));
    localfs::createFolderTree(folder);
    std::string localFile =
        folder + (slash == std::string::npos ? devicePath : devicePath.substr(slash + 1));
    std::string remote = startsWith(devicePath, "/")
                             ? devicePath
                             : session.state.deviceStorageRoot + devicePath;

    if (session.context.connectionKind == kConnectionUsb)
        return fetchOverUsb(session, remote, localFile);
    if (session.context.connectionKind == kConnectionWifi)
        return fetchOverWifi(session, remote, localFile);
    return Fetched::kFailed;
}

bool fail(DeviceEvents& events, CopyFailureKind why, const std::string& file = {}) {
    events.copyFailed(why, file);
    return false;
}

bool fail(DeviceEvents& events, Fetched fetched, const std::string& file) {
    if (fetched == Fetched::kDeviceGone) return fail(events, CopyFailureKind::kNoDevice);
    return fail(events,
                fetched == Fetched::kNameNotCarried ? CopyFailureKind::kNameNotCarried
                                                    : CopyFailureKind::kFileNotCopied,
                file);
}

bool copyEntries(const DeviceContext& context, DeviceState& state, const CopyJob& job,
                 DeviceEvents& events) {
    auto wanted = [&job] { return !job.stillWanted || job.stillWanted(); };
    if (!wanted()) return false;
    if (state.deviceName.empty()) state.deviceName = detectDevice(context, state);
    if (state.deviceName.empty()) return fail(events, CopyFailureKind::kNoDevice);
    if (state.deviceStorageRoot.empty()) findStorageRoot(context, state);
    if (state.deviceStorageRoot.empty()) return fail(events, CopyFailureKind::kNoDevice);

    size_t total = 1, done = 0;
    for (const std::string& entry : job.projectFiles)
        if (!endsWith(entry, "/")) ++total;
    events.copyingFiles(done, total);

    CopySession session{context, state};
    if (!wanted()) return false;
    Fetched fetched = fetchOne(session, job.mainProgram, context.homeDirectory);
    if (fetched != Fetched::kYes) return fail(events, fetched, job.mainProgram);
    events.copyingFiles(++done, total);
    for (const std::string& entry : job.projectFiles) {
        std::string path = entry.empty() ? std::string() : entry.substr(1);
        if (endsWith(path, "/")) {
            if (!isCopyablePath(path)) return fail(events, CopyFailureKind::kNameNotCarried, path);
            localfs::createFolderTree(context.homeDirectory + localForm(path));
            continue;
        }
        if (!wanted()) return false;
        fetched = fetchOne(session, path, context.homeDirectory);
        if (fetched != Fetched::kYes) return fail(events, fetched, path);
        events.copyingFiles(++done, total);
    }
    if (job.analyseMainProgram) job.analyseMainProgram();
    return true;
}

} // namespace

bool fetchFile(const DeviceContext& context, DeviceState& state, const std::string& devicePath,
               const std::string& targetBase) {
    CopySession session{context, state};
    return fetchOne(session, devicePath, targetBase) == Fetched::kYes;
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
