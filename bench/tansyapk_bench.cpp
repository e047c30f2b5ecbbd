// Time of tansyapk build on a saved project, against apkweld alone on the
// same build script. Prints the figures and the ratio; the goal is at most
// 1.05 (the command-line build adds loading, checks and the script).
#include "project/project.h"
#include "project/project_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double seconds(const std::string& command) {
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) std::printf("  (command failed: %s)\n", command.c_str());
    return s;
}

std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

} // namespace

int main() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path tansyapk = bin / "tansyapk", tools = bin / "tools";
    if (!fs::exists(tansyapk) || !fs::exists(tools / "apkweld") ||
        !fs::exists(tools / "Basic.apk")) {
        std::printf("tansyapk_bench: build tansyapk and its tools first (%s)\n", bin.c_str());
        return 1;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("tansyapk_bench_" + std::to_string(::getpid()));
    const fs::path home = dir / "home";
    fs::create_directories(home / "nuv-basic/source");
    fs::create_directories(dir / "temp");
    std::ofstream(home / "nuv-basic/source/game.bas", std::ios::binary) << "PRINT \"hello\"\r\n";
    tansy::Project p;
    tansy::resetProject(p);
    p.app.setText(tansy::ProjectApp::appName, "Game");
    p.app.setText(tansy::ProjectApp::appFolder, "Game");
    p.app.setText(tansy::ProjectApp::packageName, "com.nuv.game");
    p.app.setText(tansy::ProjectApp::mainProgram, "nuv-basic/source/game.bas");
    p.app.setText(tansy::ProjectApp::versionName, "1.0");
    p.app.setText(tansy::ProjectApp::versionCode, "1");
    if (!tansy::saveProject(p, (home / "Game.nuv").string())) return 1;
    ::setenv("TEMP", (dir / "temp").c_str(), 1);
    ::setenv("APKWELD_TOOLS_FOLDER", tools.c_str(), 1);

    // A first build writes the script and makes the default key; not timed.
    const std::string build = q(tansyapk) + " build " + q(home / "Game.nuv");
    seconds(build);
    const std::string alone = q(tools / "apkweld") + " " + q(home / "Game.xml");

    const int rounds = 3;
    double cli = 0, tool = 0;
    for (int i = 0; i < rounds; ++i) {
        cli += seconds(build);
        tool += seconds(alone);
    }
    cli /= rounds;
    tool /= rounds;
    std::printf("tansyapk build:            %.2f s\n", cli);
    std::printf("apkweld alone, same script: %.2f s\n", tool);
    std::printf("ratio:                     %.3f (goal <= 1.05)\n", cli / tool);
    fs::remove_all(dir);
    return 0;
}
