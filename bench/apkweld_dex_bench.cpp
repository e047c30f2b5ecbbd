// The package rename in the code of an app made by current tools: ten DEX
// files of about 60,000 strings each (classes of the app's package and of
// libraries, with their fields and methods), generated. Against the floor of
// the same files: read each, sort its string table once, write it, Adler-32
// and SHA-1 it. Both on all cores, in this process. Prints wall-clock and CPU
// time and `rename / floor`; the goal is at most 2.
#include "dex/dex.h"
#include "dex/dex_model.h"
#include "sign/apk_signing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/resource.h>
#include <thread>

using namespace apkweld;

namespace {

using Clock = std::chrono::steady_clock;

double cpuNow() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// One DEX file: `classes` classes of the app's package (com.nuv.basic) and
// as many of libraries, two fields and three methods each, and strings of
// the program (some naming the package).
Bytes generatedDex(int seed, int classes) {
    dex::DexFile f;
    std::memcpy(f.magic, "dex\n035", 8);
    std::vector<std::string> strings;
    auto add = [&](std::string s) {
        strings.push_back(std::move(s));
        return static_cast<std::uint32_t>(strings.size() - 1);
    };
    const std::uint32_t v = add("V");
    std::vector<std::uint32_t> classTypes;
    for (int i = 0; i < classes; ++i) {
        classTypes.push_back(add("Lcom/nuv/basic/p" + std::to_string(i % 40) + "/Class" +
                                 std::to_string(seed) + "_" + std::to_string(i) + ";"));
        classTypes.push_back(add("Landroidx/lib" + std::to_string(i % 60) + "/Widget" +
                                 std::to_string(seed) + "_" + std::to_string(i) + ";"));
    }
    std::vector<std::uint32_t> names;
    for (int i = 0; i < classes * 2; ++i) names.push_back(add("name" + std::to_string(i)));
    for (int i = 0; i < classes; ++i)
        add(i % 10 == 0 ? "com.nuv.basic.action" + std::to_string(i)
                        : "message " + std::to_string(seed) + " number " + std::to_string(i));
    for (const std::string &s : strings)
        f.strings.push_back({s, static_cast<std::uint32_t>(s.size())});
    for (std::uint32_t i = 0; i < f.strings.size(); ++i) f.stringDataOrder.push_back(dex::StringIdx(i));
    f.types.push_back(dex::StringIdx(v));
    for (std::uint32_t t : classTypes) f.types.push_back(dex::StringIdx(t));
    f.protos.push_back({dex::StringIdx(v), dex::TypeIdx(0), dex::TypeListRef()});
    for (std::uint32_t c = 1; c < f.types.size(); ++c) {
        for (int k = 0; k < 2; ++k)
            f.fields.push_back({dex::TypeIdx(c), dex::TypeIdx(1 + (c + k) % (f.types.size() - 1)),
                                dex::StringIdx(names[(c * 2 + k) % names.size()])});
        for (int k = 0; k < 3; ++k)
            f.methods.push_back({dex::TypeIdx(c), dex::ProtoIdx(0),
                                 dex::StringIdx(names[(c * 3 + k + 1) % names.size()])});
    }
    Bytes out;
    if (!dex::sortDex(f) || !dex::writeDex(f, out)) std::printf("(the DEX cannot be generated)\n");
    return out;
}

std::uint32_t le32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The floor of one file: its strings read and sorted once, the file
// written and its checksum and signature made.
std::size_t floorOf(const Bytes &in) {
    const std::uint32_t count = le32(&in[56]), ids = le32(&in[60]);
    std::vector<std::string_view> strings(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t *p = in.data() + le32(&in[ids + 4 * i]);
        while (*p & 0x80) ++p; // the length in UTF-16 units
        ++p;
        strings[i] = std::string_view(reinterpret_cast<const char *>(p));
    }
    std::sort(strings.begin(), strings.end());
    Bytes out(in);
    std::uint8_t digest[20];
    dex::sha1(out.data() + 32, out.size() - 32, digest);
    return strings.size() + dex::adler32(out.data() + 12, out.size() - 12) + digest[0];
}

} // namespace

int main() {
    const int files = 10;
    std::vector<Bytes> dexes(files);
    apksig::forEachInParallel(files, [&](std::size_t i) {
        dexes[i] = generatedDex(static_cast<int>(i), 12000);
    });
    std::size_t strings = 0, bytes = 0;
    for (const Bytes &d : dexes) strings += le32(&d[56]), bytes += d.size();
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("package rename in %d DEX files (%zu strings, %.1f MB; load average %.1f on %u "
                "cores)\n",
                files, strings, bytes / 1048576.0, load[0], std::thread::hardware_concurrency());

    const int rounds = 3;
    double floorWall = 0, floorCpu = 0, renameWall = 0, renameCpu = 0;
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
        double c0 = cpuNow();
        auto t0 = Clock::now();
        std::vector<std::size_t> made(files);
        apksig::forEachInParallel(files, [&](std::size_t i) { made[i] = floorOf(dexes[i]); });
        floorWall += std::chrono::duration<double>(Clock::now() - t0).count() / rounds;
        floorCpu += (cpuNow() - c0) / rounds;
        for (std::size_t m : made) sink += m;

        c0 = cpuNow();
        t0 = Clock::now();
        std::vector<Bytes> renamed(files);
        std::vector<char> ok(files);
        apksig::forEachInParallel(files, [&](std::size_t i) {
            ok[i] = bool(renamePackage(dexes[i], "com.nuv.basic", "com.nuv.game", renamed[i]));
        });
        renameWall += std::chrono::duration<double>(Clock::now() - t0).count() / rounds;
        renameCpu += (cpuNow() - c0) / rounds;
        if (std::count(ok.begin(), ok.end(), 1) != files) std::printf("  (the rename failed)\n");
    }
    std::printf("  floor (read, sort the strings, write, Adler-32 + SHA-1): %8.1f ms wall %8.1f ms "
                "CPU\n",
                floorWall * 1000, floorCpu * 1000);
    std::printf("  package rename:                                         %8.1f ms wall %8.1f ms "
                "CPU\n",
                renameWall * 1000, renameCpu * 1000);
    std::printf("  rename / floor: %.2f wall, %.2f CPU (goal <= 2)%s\n", renameWall / floorWall,
                renameCpu / floorCpu, sink == 0 ? " " : "");
    return 0;
}
