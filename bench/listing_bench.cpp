// Parses a generated recursive long listing of 200,000 entries (with an
// "Android" subtree to cut out) and prints the time taken and its ratio to
// one plain pass over the same text.
#include "device/listing.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string generatedListing(size_t entries) {
    std::string text;
    text.reserve(entries * 70);
    const std::string root = "/sdcard/";
    auto block = [&](const std::string& header, size_t folders, size_t files) {
        text += header + ":\r\ntotal 64\r\n";
        for (size_t i = 0; i < folders; ++i)
            text += "drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 folder " +
                    std::to_string(i) + "\r\n";
        for (size_t i = 0; i < files; ++i)
            text += "-rw-rw---- 1 root sdcard_rw 1234 2024-03-01 10:15 file number " +
                    std::to_string(i) + ".bas\r\n";
        text += "\r\n";
    };
    // 50 folders below the root, each with 8 sub-folders of 20 files and 500
    // files of its own; one of them is "Android".
    size_t made = 0;
    block(root, 50, 0);
    made += 50;
    for (size_t f = 0; made < entries; ++f) {
        std::string folder =
            root + "/" + (f == 7 ? std::string("Android") : "folder " + std::to_string(f));
        block(folder, 8, 500);
        made += 508;
        for (size_t s = 0; s < 8 && made < entries; ++s) {
            block(folder + "/folder " + std::to_string(s), 0, 20);
            made += 20;
        }
    }
    return text;
}

} // namespace

int main() {
    const size_t kEntries = 200000;
    std::string text = generatedListing(kEntries);

    auto t0 = Clock::now();
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    auto t1 = Clock::now();
    std::vector<std::string> files;
    tansy::parseRecursiveListing(text, "/sdcard/", files);
    auto t2 = Clock::now();

    double plainMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    double parseMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    std::printf("listing: %zu bytes, %zu lines, %zu entries kept\n", text.size(), lines,
                files.size());
    std::printf("parse: %.1f ms; one plain pass: %.2f ms; ratio %.0f\n", parseMs, plainMs,
                plainMs > 0 ? parseMs / plainMs : 0.0);
    return 0;
}
