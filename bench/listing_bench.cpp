// Parses a generated recursive long listing of 200,000 entries (with an
// "Android" subtree to cut out) and prints the time taken and its ratio to a
// fair baseline: one pass that splits the text into lines and copies each
// line's name into a vector of strings. Goal: within 2x that baseline.
#include "device/listing.h"

#include <algorithm>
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

// The baseline: every line split off and its name copied into a vector. The
// name of a long-form line follows the first blank after the time's colon;
// a line without a colon (a header, "total") is copied whole.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        size_t stop = end > pos && text[end - 1] == '\r' ? end - 1 : end;
        size_t colon = text.rfind(':', stop);
        size_t blank =
            colon == std::string::npos || colon < pos ? std::string::npos : text.find(' ', colon);
        size_t from = blank == std::string::npos || blank >= stop ? pos : blank + 1;
        names.emplace_back(text, from, stop - from);
        pos = end + 1;
    }
    return names;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
    const size_t kEntries = 200000;
    const std::string text = generatedListing(kEntries);

    // The best of many runs of each, so that other work on the machine (two
    // cores shared with builds) weighs as little as it can. The two take
    // turns at going first: each finds the heap as the other one left it.
    const int kRuns = 15;
    double plainMs = 1e300, parseMs = 1e300;
    size_t lines = 0, kept = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((run + turn) % 2 == 0) {
                const Clock::time_point start = Clock::now();
                std::vector<std::string> names = splitNames(text);
                plainMs = std::min(plainMs, msSince(start));
                lines = names.size();
            } else {
                std::vector<std::string> files;
                const Clock::time_point start = Clock::now();
                tansy::parseRecursiveListing(text, "/sdcard/", files);
                parseMs = std::min(parseMs, msSince(start));
                kept = files.size();
            }
        }
    }
    std::printf("listing: %zu bytes, %zu lines, %zu entries kept\n", text.size(), lines, kept);
    std::printf("parse: %.1f ms; baseline (split into lines, names copied): %.1f ms; ratio %.2f "
                "(goal: 2 at most; best of %d runs each)\n",
                parseMs, plainMs, plainMs > 0 ? parseMs / plainMs : 0.0, kRuns);
    return 0;
}
