// The command lines of the outside tool the builder drives: apktool, which
// decodes and rebuilds the APK (aligning, signing and verifying are the
// builder's own, see zip.h, apk_sign.h and apk_verify.h).
//
// On a native build the host's apktool is found on PATH. On Windows the
// builder uses apktool.jar of its own installation folder, run by the Java
// runtime found on PATH.
#pragma once

#include "base/platform.h"
#include "base/process.h"

#include <string>

namespace apkweld {

class Toolbox {
  public:
    // toolsFolder ends with a path separator (only used on Windows).
    Toolbox(Platform platform, std::string toolsFolder);

    Command decode(const std::string &apk, const std::string &outFolder) const;
    Command build(const std::string &folder, const std::string &outApk) const;

  private:
    Command jar(const std::string &name, std::vector<std::string> args) const;
    Platform platform_;
    std::string tools_;
};

} // namespace apkweld
