// apkweld against the floor: the least work any builder must do for the same
// output on this machine, with the same libraries.
//
// For a generated base of about 20 MB and one of about 200 MB (2,000
// assets: pictures and sounds stored, text deflated) the floor, in this
// process: map the input once, inflate every entry once (v1 digests the
// content), SHA-256 over the content of every entry once and over the output
// once (v2 and v3 digest the same 1 MiB chunks), deflate only what changed
// (taken from apkweld's own output), read the key, sign three times (v1, v2,
// v3) and write the output once. Then apkweld's full build of the same project (edits,
// alignment, v1 + v2 + v3, its own verification) as a process of its own.
// For the 24 KB test base the floor is a process too: start, read the APK
// and the key, sign and write.
//
// Prints wall-clock and CPU time of both (the CPU time is the steadier
// figure on a busy machine) and `apkweld / floor`; apkweld's time for 50 MB
// and 200 MB of assets (it should grow linearly); and apkweld's peak private
// memory (RssAnon, sampled from /proc) on the 200 MB base, against the
// largest entry plus 64 MB.
#include "base/mapped_file.h"
#include "base/paths.h"
#include "crypto/crypto.h"
#include "keys/keystore.h"
#include "sign/apk_signing.h"
#include "zip/zip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace apkweld;

namespace {

using Clock = std::chrono::steady_clock;

struct Cost {
    double wall = 0, cpu = 0; // seconds
    long peakAnonKb = 0;
};

double cpuOf(const rusage &r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

long anonKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 8, "RssAnon:") == 0) return std::atol(line.c_str() + 8);
    return 0;
}

// Runs a program to its end: its wall-clock and CPU time, and its peak
// anonymous memory sampled every millisecond.
Cost runProcess(const std::vector<std::string> &args) {
    Cost c;
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const fs::path program = fs::canonical(args[0]);
    for (;;) {
        // Only once the program runs: before, the child is a copy of this one.
        std::error_code ec;
        if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program)
            c.peakAnonKb = std::max(c.peakAnonKb, anonKb(pid));
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    c.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    c.cpu = cpuOf(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  (%s failed: status %d)\n", args[0].c_str(), status);
    return c;
}

Cost average(const std::vector<std::string> &args, int rounds) {
    Cost sum;
    for (int i = 0; i < rounds; ++i) {
        const Cost c = runProcess(args);
        sum.wall += c.wall / rounds;
        sum.cpu += c.cpu / rounds;
        sum.peakAnonKb = std::max(sum.peakAnonKb, c.peakAnonKb);
    }
    return sum;
}

//--- the floor -----------------------------------------------------------------

// The output as it is written: to the file, and through one SHA-256 per
// 1 MiB chunk as it passes (the v2/v3 digest, made once).
class HashingFile : public ZipSink {
  public:
    explicit HashingFile(const fs::path &p) { file_.open(p); }
    bool append(const std::uint8_t *data, std::size_t size) override {
        const bool ok = file_.write(data, size);
        while (size > 0) {
            const std::size_t n = std::min(size, apksig::kChunkSize - inChunk_);
            hasher_.update(data, n);
            data += n, size -= n, inChunk_ += n;
            if (inChunk_ == apksig::kChunkSize) {
                chunks_.push_back(hasher_.finish());
                inChunk_ = 0;
            }
        }
        return ok;
    }
    bool close() {
        if (inChunk_) chunks_.push_back(hasher_.finish());
        return file_.close();
    }
    const std::vector<Bytes> &chunks() const { return chunks_; }

  private:
    FileWriter file_;
    crypto::Hasher hasher_{crypto::Hash::Sha256};
    std::size_t inChunk_ = 0;
    std::vector<Bytes> chunks_;
};

// What the output holds in place of the base's entries, in order: the
// name, and new content where it changed (empty name list: the base's
// entries as they are).
struct Plan {
    std::vector<std::string> names;
    std::map<std::string, Bytes> changed;
};

bool floorBuild(const fs::path &base, const Plan &plan, const fs::path &cert, const fs::path &key,
                const fs::path &out) {
    SigningIdentity id;
    if (!readDefaultKey(cert, key, id)) return false;
    MappedFile in;
    ZipArchive a;
    if (!in.open(base, true) || !ZipArchive::view(in.data(), in.size(), a)) return false;
    std::vector<std::string> names = plan.names;
    if (names.empty())
        for (const auto &e : a.entries())
            if (apksig::listedInManifest(e.name)) names.push_back(e.name);
    // Inflated once (v1 digest and CRC) or, where changed, digested and deflated once.
    std::vector<ZipItem> items(names.size());
    std::vector<Bytes> digests(names.size());
    std::vector<char> ok(names.size(), 1);
    apksig::forEachInParallel(names.size(), [&](std::size_t i) {
        auto changed = plan.changed.find(names[i]);
        if (changed != plan.changed.end()) {
            digests[i] = crypto::hash(crypto::Hash::Sha256, changed->second);
            items[i].name = names[i];
            items[i].content = changed->second;
            items[i].compress = !storedUncompressed(names[i]);
            return;
        }
        const ZipEntry *e = a.find(names[i]);
        std::string error;
        ok[i] = e && apkItem(a, *e, items[i], error) &&
                apksig::entryDigest(a, *e, crypto::Hash::Sha256, digests[i], error);
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;
    std::string manifest, sf;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string section =
            "Name: " + names[i] + "\r\nSHA-256-Digest: " + apksig::base64(digests[i]) + "\r\n\r\n";
        manifest += section;
        sf += "Name: " + names[i] + "\r\nSHA-256-Digest: " +
              apksig::base64(crypto::hash(crypto::Hash::Sha256, section.data(), section.size())) +
              "\r\n\r\n";
    }
    HashingFile file(out);
    ZipWriter w(file);
    for (const ZipItem &item : items) w.add(item);
    Bytes signature;
    std::string error;
    crypto::sign(id.key, crypto::Hash::Sha256, sf.data(), sf.size(), signature, error);
    w.add("META-INF/CERT.SF", Bytes(sf.begin(), sf.end()), true);
    w.add("META-INF/CERT.RSA", signature, true);
    w.add("META-INF/MANIFEST.MF", Bytes(manifest.begin(), manifest.end()), true);
    const Bytes cd = w.directory();
    // v2 and v3 sign the digest of the chunks; the block is a few KB.
    const Bytes top = apksig::topDigest(crypto::Hash::Sha256, file.chunks());
    for (int scheme = 0; scheme < 2; ++scheme)
        crypto::sign(id.key, crypto::Hash::Sha256, top.data(), top.size(), signature, error);
    const Bytes block(4096, 0);
    const Bytes end = w.endRecord(cd.size(), w.offset() + block.size());
    file.append(block.data(), block.size());
    file.append(cd.data(), cd.size());
    file.append(end.data(), end.size());
    return file.close();
}

//--- the bases and the project -------------------------------------------------

struct Random {
    std::uint64_t s = 0x9e3779b97f4a7c15u;
    std::uint64_t next() {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return s;
    }
    Bytes noise(std::size_t n) {
        Bytes b(n);
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            const std::uint64_t v = next();
            std::memcpy(&b[i], &v, 8);
        }
        return b;
    }
    Bytes text(std::size_t n) {
        static const char *const words[] = {"PRINT ", "GOSUB ", "label", " = ", "x", "\r\n",
                                            "IF ", " THEN ", "FN.DEF ", "ARRAY.LOAD "};
        std::string s;
        while (s.size() < n) s += words[next() % 10];
        return Bytes(s.begin(), s.end());
    }
};

// The test base with assets: `scale` 1 is about 200 MB in 2,000 assets
// (pictures and sounds stored, text deflated); the largest entry's size.
std::size_t generatedBase(const fs::path &base, double scale, const fs::path &out) {
    Bytes bytes;
    ZipArchive a;
    readFile(base, bytes);
    ZipArchive::view(bytes, a);
    ZipWriter w;
    for (const auto &e : a.entries())
        if (apksig::listedInManifest(e.name)) w.addRaw(a, e);
    Random random;
    const int pictures = static_cast<int>(900 * scale), sounds = static_cast<int>(500 * scale),
              texts = static_cast<int>(600 * scale);
    for (int i = 0; i < pictures; ++i)
        w.add("assets/Game/data/picture" + std::to_string(i) + ".png", random.noise(100 * 1024),
              false);
    for (int i = 0; i < sounds; ++i)
        w.add("assets/Game/sound/track" + std::to_string(i) + ".ogg", random.noise(200 * 1024),
              false);
    for (int i = 0; i < texts; ++i)
        w.add("assets/Game/source/part" + std::to_string(i) + ".bas", random.text(40 * 1024), true);
    writeFile(out, w.finish());
    return 200 * 1024;
}

void put(const fs::path &p, const std::string &text) {
    fs::create_directories(p.parent_path());
    writeFile(p, text);
}

// The project: a program file, the app's name and the package rename.
fs::path project(const fs::path &home, const fs::path &base) {
    put(home / "nuv-basic/source/game.bas", "PRINT \"hello\"\r\n");
    const fs::path script = home / "Game.xml";
    put(script, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                "<set_local_folder path=\"" + home.string() + "/\" />\r\n"
                "<use_base_apk source=\"" + base.string() + "\" target=\"Game.apk\">\r\n"
                "\t<copy_file source=\"nuv-basic/source/game.bas\" target=\"assets/Game/source/game.bas\" />\r\n"
                "\t<modify_xml_values type=\"string\">\r\n"
                "\t\t<set_xml_value name=\"app_name\" value=\"Game\" />\r\n"
                "\t</modify_xml_values>\r\n"
                "\t<change_package old=\"com.nuv.basic\" new=\"com.nuv.game\" />\r\n"
                "</use_base_apk>\r\n");
    return script;
}

// What apkweld's output holds that the base does not hold as it is.
Plan planOf(const fs::path &base, const fs::path &built) {
    Plan plan;
    Bytes b, o;
    ZipArchive ba, oa;
    readFile(base, b);
    readFile(built, o);
    ZipArchive::view(b, ba);
    ZipArchive::view(o, oa);
    for (const auto &e : oa.entries()) {
        if (!apksig::listedInManifest(e.name)) continue;
        plan.names.push_back(e.name);
        const ZipEntry *old = ba.find(e.name);
        std::string error;
        if (!old || old->crc != e.crc || old->size != e.size) oa.read(e, plan.changed[e.name], error);
    }
    return plan;
}

Cost floorInProcess(const fs::path &base, const Plan &plan, const fs::path &cert,
                    const fs::path &key, const fs::path &out, int rounds) {
    Cost sum;
    for (int i = 0; i < rounds; ++i) {
        rusage r0{}, r1{};
        getrusage(RUSAGE_SELF, &r0);
        const auto t0 = Clock::now();
        if (!floorBuild(base, plan, cert, key, out)) std::printf("  (the floor build failed)\n");
        sum.wall += std::chrono::duration<double>(Clock::now() - t0).count() / rounds;
        getrusage(RUSAGE_SELF, &r1);
        sum.cpu += (cpuOf(r1) - cpuOf(r0)) / rounds;
    }
    return sum;
}

void line(const char *what, const Cost &floor, const Cost &tool, double goal) {
    std::printf("%s:\n  floor   %8.1f ms wall %8.1f ms CPU\n  apkweld %8.1f ms wall %8.1f ms CPU\n"
                "  apkweld / floor: %.2f wall, %.2f CPU (goal <= %.1f)\n",
                what, floor.wall * 1000, floor.cpu * 1000, tool.wall * 1000, tool.cpu * 1000,
                tool.wall / floor.wall, tool.cpu / floor.cpu, goal);
}

} // namespace

int main(int argc, char **argv) {
    // The floor of the small base as a process: start, read the APK and
    // the key, sign and write.
    if (argc == 6 && std::strcmp(argv[1], "--floor") == 0) {
        return floorBuild(argv[2], Plan(), argv[3], argv[4], argv[5]) ? 0 : 1;
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path bin = self.parent_path();
    const fs::path apkweld = bin / "programs/apkweld/apkweld", base = bin / "tools/Basic.apk";
    if (!fs::exists(apkweld) || !fs::exists(base)) {
        std::printf("apkweld_floor_bench: build apkweld and the base APK first (%s)\n", bin.c_str());
        return 1;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("apkweld_floor_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "temp");
    fs::create_directories(dir / "tools");
    ::setenv("TEMP", (dir / "temp").c_str(), 1);
    ::setenv("APKWELD_TOOLS_FOLDER", (dir / "tools").c_str(), 1);
    const fs::path cert = dir / "tools/cert.x509.pem", key = dir / "tools/key.pk8";
    std::string error;
    SigningIdentity id;
    if (!makeDefaultKey(cert, key, error) || !readDefaultKey(cert, key, id)) {
        std::printf("apkweld_floor_bench: no key: %s\n", error.c_str());
        return 1;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("apkweld against the floor (load average %.1f on %u cores: wall-clock figures are "
                "noisy under load, CPU time is the steadier one)\n",
                load[0], std::thread::hardware_concurrency());

    // The 24 KB base: a process that reads, signs and writes, against the
    // whole build.
    {
        const fs::path home = dir / "small";
        const fs::path script = project(home, base);
        runProcess({apkweld.string(), script.string()});
        const Cost floor = average({self.string(), "--floor", base.string(), cert.string(),
                                    key.string(), (dir / "floor.apk").string()},
                                   10);
        const Cost tool = average({apkweld.string(), script.string()}, 10);
        char what[64];
        std::snprintf(what, sizeof what, "base APK (%zu KB)",
                      static_cast<std::size_t>(fs::file_size(base) / 1024));
        line(what, floor, tool, 2.0);
    }

    struct Size {
        const char *name;
        double scale;
        int rounds;
    };
    double time50 = 0, cpu50 = 0;
    for (const Size &s : {Size{"20 MB", 0.1, 3}, Size{"50 MB", 0.25, 2}, Size{"200 MB", 1.0, 2}}) {
        const fs::path home = dir / s.name;
        const fs::path big = dir / (std::string(s.name) + ".apk");
        const std::size_t largest = generatedBase(base, s.scale, big);
        const fs::path script = project(home, big);
        runProcess({apkweld.string(), script.string()}); // warm: the base in the page cache
        const Cost tool = average({apkweld.string(), script.string()}, s.rounds);
        const Plan plan = planOf(big, home / "Game.apk");
        const Cost floor = floorInProcess(big, plan, cert, key, dir / "floor.apk", s.rounds);
        char what[96];
        std::snprintf(what, sizeof what, "generated base of %s (%zu MB, %zu entries changed)",
                      s.name, static_cast<std::size_t>(fs::file_size(big) >> 20),
                      plan.changed.size());
        line(what, floor, tool, 1.5);
        std::printf("  apkweld's peak private memory (RssAnon): %.1f MB\n", tool.peakAnonKb / 1024.0);
        if (s.scale == 0.25) time50 = tool.wall, cpu50 = tool.cpu;
        if (s.scale == 1.0) {
            std::printf("scale: 200 MB / 50 MB = %.2f wall, %.2f CPU (goal <= 4.4)\n",
                        tool.wall / time50, tool.cpu / cpu50);
            std::printf("memory: apkweld's peak private memory (RssAnon) on 200 MB: %.1f MB; "
                        "largest entry %.1f MB + 64 MB = %.1f MB (goal: under it)\n",
                        tool.peakAnonKb / 1024.0, largest / 1048576.0,
                        largest / 1048576.0 + 64);
        }
        fs::remove(big);
        fs::remove_all(home);
    }
    fs::remove_all(dir);
    return 0;
}
