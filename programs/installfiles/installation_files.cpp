// Prints installationFiles(): one path a line, relative to the installation
// folder, with Windows separators.
//   installation-files [--with-adb | --without-adb]
#include "config/install_layout.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    bool withAdb = tansy::kInstallationShipsAdb;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--with-adb") {
            withAdb = true;
        } else if (a == "--without-adb") {
            withAdb = false;
        } else {
            std::fprintf(stderr, "usage: installation-files [--with-adb | --without-adb]\n");
            return 2;
        }
    }
    for (const std::string& file : tansy::installationFiles(withAdb))
        std::printf("%s\n", file.c_str());
    return 0;
}
