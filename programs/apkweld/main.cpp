// apkweld: builds a signed APK from a base APK and a build script.
//   apkweld [-v] <script.xml>
#include "builder.h"
#include "platform.h"

#include <cstdlib>

int main(int argc, char **argv) {
    using namespace apkweld;
    BuildOptions options;
    std::vector<std::string> args = utf8Arguments(argc, argv);
    size_t scripts = 0;
    for (const auto &a : args) {
        if (a == "-v") options.verbose = true;
        else options.scriptPath = a, ++scripts;
    }
    if (scripts != 1) options.scriptPath.clear();
    options.write = writeOut;
    if (options.scriptPath.empty()) {
        writeOut("apkweld " + std::string(kVersion) + "\nusage: apkweld [-v] <build script.xml>\n");
        return 2;
    }
    options.platform = hostPlatform();
    const char *tools = std::getenv("APKWELD_TOOLS_FOLDER");
    options.toolsFolder = tools && *tools ? fs::u8path(tools) : executableFolder();
    return runBuild(options);
}
