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
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Time {
    double wall = 0, cpu = 0;
};

double childCpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time, and the processor time of everything the command started: on
// a machine shared with other work the second is the steadier figure.
Time timed(const std::string& command) {
    const double cpu0 = childCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    Time t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = childCpuSeconds() - cpu0;
    if (rc != 0) std::printf("  (command failed: %s)\n", command.c_str());
    return t;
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
    timed(build);
    const std::string alone = q(tools / "apkweld") + " " + q(home / "Game.xml");

    const int rounds = 3;
    Time cli, tool;
    for (int i = 0; i < rounds; ++i) {
        const Time a = timed(build), b = timed(alone);
        cli.wall += a.wall / rounds;
        cli.cpu += a.cpu / rounds;
        tool.wall += b.wall / rounds;
        tool.cpu += b.cpu / rounds;
    }
    std::printf("                             wall      processor\n");
    std::printf("tansyapk build:             %6.2f s  %6.2f s\n", cli.wall, cli.cpu);
    std::printf("apkweld alone, same script: %6.2f s  %6.2f s\n", tool.wall, tool.cpu);
    std::printf("ratio:                      %6.3f    %6.3f   (goal <= 1.05)\n",
                cli.wall / tool.wall, cli.cpu / tool.cpu);
    fs::remove_all(dir);
    return 0;
}
