// Readers that meet large input: permission detection on a program with deep
// indentation, and apkweld's script reader on scripts that list thousands of
// files. Each is timed at one size and at four times that size: a reader
// that stays linear takes about four times as long, not sixteen.
#include "analysis/permissions.h"
#include "script/script.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The best of a few runs: the machine is shared, and the first run of a size
// also pays for fresh memory.
double millisecondsOf(const std::function<void()>& work) {
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        work();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (run == 0 || ms < best) best = ms;
    }
    return best;
}

// Lines indented by a long run of tabs then blanks, each starting a command.
std::string indentedProgram(size_t lines, size_t depth) {
    std::string text;
    for (size_t i = 0; i < lines; ++i)
        text += std::string(depth, '\t') + std::string(depth, ' ') + "print " + std::to_string(i) +
                "\r\n";
    return text + "gps.open\r\n";
}

std::string scriptListing(size_t files) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                       "<set_local_folder path=\"C:\\Users\\me\\Tansy\\\" />\r\n"
                       "<use_base_apk source=\"C:\\Tansy\\tools\\Basic.apk\" target=\"G.apk\">\r\n";
    for (size_t i = 0; i < files; ++i)
        text += "\t<copy_file source=\"nuv-basic/data/f" + std::to_string(i) +
                ".png\" target=\"assets/G/data/f" + std::to_string(i) + ".png\" />\r\n";
    return text + "</use_base_apk>\r\n";
}

void report(const char* what, size_t small, double smallMs, size_t large, double largeMs) {
    std::printf("%s: %zu -> %.1f ms; %zu -> %.1f ms; growth %.1f for 4 times the input\n", what,
                small, smallMs, large, largeMs, smallMs > 0 ? largeMs / smallMs : 0.0);
}

} // namespace

int main() {
    {
        const size_t depth = 8000, lines = 250;
        std::string small = indentedProgram(lines, depth);
        std::string large = indentedProgram(lines, 4 * depth);
        bool found = false;
        double smallMs = millisecondsOf([&] { found = tansy::permissionsNeededBy(small)[2]; });
        double largeMs = millisecondsOf([&] { found &= tansy::permissionsNeededBy(large)[2]; });
        std::printf("permissions: indentation of %zu and %zu characters per line, %zu lines%s\n",
                    2 * depth, 8 * depth, lines, found ? "" : " (GPS NOT FOUND)");
        report("permissions (bytes)", small.size(), smallMs, large.size(), largeMs);
    }
    {
        const size_t small = 20000, large = 80000;
        std::string smallText = scriptListing(small), largeText = scriptListing(large);
        bool ok = false;
        double smallMs = millisecondsOf([&] { ok = apkweld::parseScript(smallText).ok; });
        double largeMs = millisecondsOf([&] { ok &= apkweld::parseScript(largeText).ok; });
        if (!ok) std::printf("apkweld script: NOT READ\n");
        report("apkweld script (files)", small, smallMs, large, largeMs);
    }
    return 0;
}
