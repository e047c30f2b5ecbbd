// One run of the builder: script in, signed APK out.
//
// Output: the first line is a banner; on success the next line is
// "<name>.apk correctly produced"; on failure the second line names the
// step that failed and everything after it is the error in plain words,
// followed by the last lines of a failing tool's own output. With verbose
// on, each step, each command line and the tools' output are printed as
// they happen.
#pragma once

#include "base/paths.h"
#include "base/platform.h"

#include <functional>
#include <string>

namespace apkweld {

inline constexpr const char *kVersion = "1.0";
// Where a keystore password may come from when sign_with leaves it empty.
inline constexpr const char *kPasswordVariable = "APKWELD_KEYSTORE_PASSWORD";

// Native: the script is carried out on the base APK's bytes, and an element
// the native engine does not support hands the build to the apktool route
// (or stops it, when Java is not there). Apktool: decoded by apktool, edited
// as text files, rebuilt by apktool.
enum class Engine { Native, Apktool };

// What the build writes: the signed APK, or an Android App Bundle
// (<target>.aab) of the same app for Google Play.
enum class OutputFormat { Apk, Bundle };

struct BuildOptions {
    std::string scriptPath; // UTF-8
    bool verbose = false;
    Engine engine = Engine::Native;
    OutputFormat format = OutputFormat::Apk;
    Platform platform = Platform::Native;
    fs::path toolsFolder;      // Windows tools
    fs::path defaultKeyFolder; // cert.x509.pem and key.pk8 (keys/default_key_place.h); empty: tools
    std::function<void(const std::string &)> write; // receives all output
};

// Returns the process exit code: 0 when the APK was written.
int runBuild(const BuildOptions &options);

// The failing tool's last non-blank lines (at most `count`).
std::string lastLines(const std::string &output, int count);

} // namespace apkweld
