// The last steps of a build whose output is an App Bundle: the built APK
// converted, signed with the build's key, checked, and written beside the
// APK's place as <name>.aab (through <name>.aab.part, so that a failed build
// never destroys the last bundle).
#pragma once

#include "base/paths.h"
#include "keys/keystore.h"

#include <functional>
#include <string>

namespace apkweld {
namespace aab {

// The bundle's path for the target APK's: the extension becomes .aab.
fs::path bundlePath(const fs::path &targetApk);

// `step` is told each step's name as it starts; `summary` receives a line
// for the verbose console. False with the message the user reads.
bool writeBundleFile(const Bytes &apk, const SigningIdentity &id, const fs::path &target,
                     const std::function<void(const std::string &)> &step, std::string &summary,
                     std::string &error);

} // namespace aab
} // namespace apkweld
