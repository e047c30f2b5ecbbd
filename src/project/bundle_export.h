// Exporting a project for Google Play: apkweld writes the App Bundle (.aab)
// from the project's build script, beside the APK, and its readiness report
// says what Play will refuse. The command lines for the captured run of
// tansyapk and for the visible console of the projects screen.
#pragma once

#include "device/command_line.h"

#include <string>

namespace tansy {

// home + base + ".aab", beside the APK.
std::string bundlePathFor(const std::string& homeDirectory, const std::string& projectBase);

// apkweld --output-format aab "script"
CommandLine apkweldBundleCommand(const std::string& scriptPath);
// apkweld --play-check "bundle"
CommandLine playCheckCommand(const std::string& bundlePath);

// The parameters of the visible console: the bundle is built (verbosely),
// then, when it was written, its readiness report printed; the keystore
// password variable is cleared in the console once apkweld has ended. Empty
// when a path cannot be handed over quoted.
std::string bundleExportParameters(const std::string& scriptPath, const std::string& bundlePath);

} // namespace tansy
