// What the screens and workers call: detection, storage discovery and
// listing, fetching, installing and launching, over USB (adb) or WiFi (the
// companion app) as the context's connection kind says.
#pragma once

#include "device/device_events.h"
#include "device/device_state.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

//--- detection
// The display name (brand, a blank, the device name), or empty text when no
// device answered. Blocks for several seconds: run it in a worker.
std::string detectDevice(const DeviceContext& context, DeviceState& state);
// The value of a build.prop line "key=value"; false when the key is missing.
bool buildProperty(std::string_view properties, std::string_view key, std::string& value);

//--- storage root and listing
void findStorageRoot(const DeviceContext& context, DeviceState& state);
// Over USB the device names its files in UTF-8; the list holds them in
// program text. A name the program's code page cannot hold exactly keeps a
// '?' for each letter it lacks, which marks it as a name the computer cannot
// use (isCopyablePath).
void listDevice(const DeviceContext& context, DeviceState& state);
// A listed name in program text as the device writes it (UTF-8, USB); the
// conversion back gives the device's own bytes, since only names that
// convert exactly are ever fetched.
std::string deviceBytesOf(std::string_view programText);
// Over USB, whether the device still shows the interpreter's folder in its
// storage root: after a failed fetch, a device that does not was unplugged.
bool deviceHoldsStorageRoot(const DeviceContext& context, const DeviceState& state);

//--- fetching
// Copies the device file at devicePath (relative to the storage root, or
// absolute; program text) to the same relative place below targetBase. A
// path that could leave targetBase, or whose name Windows does not allow, is
// refused.
bool fetchFile(const DeviceContext& context, DeviceState& state, const std::string& devicePath,
               const std::string& targetBase);

struct CopyJob {
    std::string mainProgram;               // relative path, "/" separators
    std::vector<std::string> projectFiles; // flag character + relative path
    std::function<void()> analyseMainProgram;
    // Asked before the device is looked for and before each file: false
    // ends the copy there (its screen was left), as a failure.
    std::function<bool()> stillWanted = nullptr;
};
// The copy screen's worker: reports deviceFound, copyingFiles once the device
// and its storage root are known and after each file, copyFailed with the
// reason of a failure, copyFinished, then workerFinished. Over WiFi the
// device is looked for once per copy, and again only when a transfer fails.
void copyProjectFromDevice(const DeviceContext& context, DeviceState& state, const CopyJob& job,
                           DeviceEvents& events);

//--- installing and launching
struct InstallJob {
    std::string apkPath;
    std::string packageName;
};
// Reports installStarted, then installFinished with the explanation of a
// failure in installStatus, then workerFinished.
void installApk(const DeviceContext& context, DeviceState& state, const InstallJob& job,
                DeviceEvents& events);
// Reports workerFinished once the launch command has run.
void launchApp(const DeviceContext& context, const std::string& packageName, DeviceEvents& events);
// adb's bracketed failure code when present, otherwise the whole text.
// Brackets inside the package's path (which adb repeats) are not a code.
std::string installFailureText(const std::string& output, const std::string& apkPath = {});

} // namespace tansy
