// apkweld: builds a signed APK (or App Bundle) from a base APK and a build
// script, tells whether Google Play will take an APK or bundle, and makes,
// tests and reads what a build needs (commands.h).
//   apkweld [-v] [--engine native|apktool] [--output-format apk|aab] <script.xml>
//   apkweld --play-check <file.apk|file.aab>
#include "builder.h"
#include "commands.h"
#include "keys/default_key_place.h"
#include "base/platform.h"
#include "bundle/play_check.h"

#include <cstdlib>

int main(int argc, char **argv) {
    using namespace apkweld;
    BuildOptions options;
    std::vector<std::string> args = utf8Arguments(argc, argv);
    // A non-negative result means runCommand handled the arguments itself, and its value is the
    // exit code.
    const int commandExit = runCommand(args, writeOut);
    if (commandExit >= 0) return commandExit;
    size_t scripts = 0;
    std::string defaultKeyOption;
    std::string playCheck;
    bool usable = true;
    // Each option takes the next argument as its value. A missing or unknown value marks the line
    // unusable rather than stopping the loop.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-v") {
            options.verbose = true;
        } else if (a == "--default-key-folder") {
            if (i + 1 < args.size()) defaultKeyOption = args[++i];
            else usable = false;
        } else if (a == "--output-format") {
            const std::string format = i + 1 < args.size() ? args[++i] : "";
            if (format == "aab") options.format = OutputFormat::Bundle;
            else if (format == "apk") options.format = OutputFormat::Apk;
            else usable = false;
        } else if (a == "--play-check") {
            if (i + 1 >= args.size()) usable = false;
            else playCheck = args[++i];
        } else if (a == "--engine") {
            const std::string engine = i + 1 < args.size() ? args[++i] : "";
            if (engine == "apktool") options.engine = Engine::Apktool;
            else if (engine == "native") options.engine = Engine::Native;
            else usable = false;
        } else {
            // Any other argument, including an unknown flag, counts as a script, and the last one
            // wins.
            options.scriptPath = a, ++scripts;
        }
    }
    // The play check runs only with no script and every option valid. "--play-check x.apk s.xml"
    // falls through to the usage text, because scripts is 1.
    if (!playCheck.empty() && usable && scripts == 0)
        return aab::runPlayCheck(fs::u8path(playCheck), writeOut);
    // No script, more than one, or a bad option clears the path, so the usage text is printed and
    // the exit code is 2.
    if (scripts != 1 || !usable) options.scriptPath.clear();
    options.write = writeOut;
    if (options.scriptPath.empty()) {
        writeOut("apkweld " + std::string(kVersion) +
                 "\nusage: apkweld [-v] [--engine native|apktool] [--output-format apk|aab] "
                 "[--default-key-folder DIR] <build script.xml>\n"
                 "       apkweld --play-check <file.apk|file.aab>\n");
        return 2;
    }
    options.platform = hostPlatform();
    const char *tools = std::getenv("APKWELD_TOOLS_FOLDER");
    // A non-empty APKWELD_TOOLS_FOLDER overrides the executable's folder. The tools folder must be
    // set before the default key folder is resolved from it.
    options.toolsFolder = tools && *tools ? fs::u8path(tools) : executableFolder();
    options.defaultKeyFolder =
        defaultKeyFolder(defaultKeyOption, options.platform, options.toolsFolder);
    return runBuild(options);
}
