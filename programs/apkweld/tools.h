// The command lines of the outside tools the builder drives.
//
// On a native build the host's tools are found on PATH (apktool, zipalign,
// apksigner, openssl). On Windows the builder uses the tools of its own
// installation folder: apktool.jar and apksigner.jar run by the Java
// runtime found on PATH, zipalign.exe and openssl.exe run directly.
#pragma once

#include "process.h"

#include <string>

namespace apkweld {

enum class Platform { Native, Windows };

// The variable through which the signer receives a keystore password.
inline constexpr const char *kSignPasswordVariable = "APKWELD_SIGN_PASSWORD";

class Toolbox {
  public:
    // toolsFolder ends with a path separator (only used on Windows).
    Toolbox(Platform platform, std::string toolsFolder);

    Command decode(const std::string &apk, const std::string &outFolder) const;
    Command build(const std::string &folder, const std::string &outApk) const;
    Command align(const std::string &in, const std::string &out) const;
    // The password comes from kSignPasswordVariable in the child's environment.
    Command signWithKeystore(const std::string &in, const std::string &out,
                             const std::string &keystore) const;
    Command signWithKey(const std::string &in, const std::string &out, const std::string &key,
                        const std::string &cert) const;
    Command verify(const std::string &apk) const;
    Command makeCertificate(const std::string &config, const std::string &keyPem,
                            const std::string &cert) const;
    Command makePk8(const std::string &keyPem, const std::string &pk8) const;

  private:
    Command jar(const std::string &name, std::vector<std::string> args) const;
    Command exe(const std::string &name, std::vector<std::string> args) const;
    Platform platform_;
    std::string tools_;
};

// Quotes one argument so that the C runtime of the started program (and
// CommandLineToArgvW) reads it back unchanged.
std::string quoteWindowsArgument(const std::string &arg);
// The whole command line: program and arguments, each quoted when needed.
std::string windowsCommandLine(const Command &command);
// A readable command line for the verbose console (POSIX-style quoting).
std::string displayCommandLine(const Command &command, Platform platform);

} // namespace apkweld
