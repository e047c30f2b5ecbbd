#include "project/bundle_export.h"

#include "project/build_run.h"
#include "project/build_script.h"

namespace tansy {

std::string bundlePathFor(const std::string& homeDirectory, const std::string& projectBase) {
    return homeDirectory + projectBase + ".aab";
}

CommandLine apkweldBundleCommand(const std::string& scriptPath) {
    return CommandLine("apkweld --output-format aab ").quoted(scriptPath);
}

CommandLine playCheckCommand(const std::string& bundlePath) {
    return CommandLine("apkweld --play-check ").quoted(bundlePath);
}

std::string bundleExportParameters(const std::string& scriptPath, const std::string& bundlePath) {
    if (!isSafeQuotedValue(scriptPath) || !isSafeQuotedValue(bundlePath)) return {};
    // "&&" checks the bundle only when it was built; "&" clears the password
    // variable whatever happened, as the verbose build does.
    return "/K apkweld -v --output-format aab \"" + scriptPath + "\" && apkweld --play-check \"" +
           bundlePath + "\" & set \"" + kKeystorePasswordVariable + "=\"";
}

} // namespace tansy
