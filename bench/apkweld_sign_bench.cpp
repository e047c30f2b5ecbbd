// Time of apkweld's native back end (align, sign with v1 + v2 + v3, verify)
// against zipalign + apksigner sign + apksigner verify on the same unsigned
// APK: the test base APK as apktool rebuilds it, and a generated one of
// about 20 MB (pictures, sound and a library stored, program text and data
// deflated). Prints the figures and the speed-up; the goal is at least 25x.
#include "sign/apk_sign.h"
#include "sign/apk_signing.h"
#include "sign/apk_verify.h"
#include "keys/keystore.h"
#include "base/paths.h"
#include "zip/zip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

using namespace apkweld;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed on the steady clock, as a double, so that phases can be summed across rounds and
// later turned into milliseconds.
double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Wraps the path in single quotes so that a path with spaces reaches the shell as one word.
std::string q(const fs::path &p) { return "'" + p.string() + "'"; }

// The command's output and errors are discarded, so the exit status is the only outcome seen. True
// means status 0.
bool run(const std::string &command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) return true;
    std::printf("  (command failed: %s)\n", command.c_str());
    return false;
}

// The unsigned APK with about 20 MB more in it.
Bytes generated(const Bytes &base) {
    ZipArchive a;
    ZipArchive::open(base, a);
    ZipWriter w;
    std::string error;
    // Every entry of the base APK is copied first, so the generated APK still holds the whole base
    // app.
    for (const auto &e : a.entries()) copyEntry(w, a, e, error);
    // A fixed seed makes every run generate the same bytes, so figures from different runs can be
    // compared.
    std::mt19937 random(24);
    // Random bytes barely compress, which makes them stand in for pictures, sound and a library.
    auto noise = [&](std::size_t n) {
        Bytes b(n);
        for (auto &c : b) c = static_cast<std::uint8_t>(random());
        return b;
    };
    // A small vocabulary of repeated words compresses well, like program text.
    auto text = [&](std::size_t n) {
        static const char *const words[] = {"PRINT ", "GOSUB ", "label", " = ", "x", "\r\n",
                                            "IF ", " THEN ", "FN.DEF ", "ARRAY.LOAD "};
        std::string s;
        while (s.size() < n) s += words[random() % 10];
        return Bytes(s.begin(), s.end());
    };
    // Stored payload totals 32 x 400 KB + 8 x 500 KB + 1536 KB = 18336 KB. The deflated text adds
    // 60 x 150 KB before compression.
    for (int i = 0; i < 32; ++i)
        w.add("assets/Game/data/picture" + std::to_string(i) + ".png", noise(400 * 1024), false);
    for (int i = 0; i < 8; ++i)
        w.add("assets/Game/sound/track" + std::to_string(i) + ".ogg", noise(500 * 1024), false);
    w.add("lib/armeabi-v7a/libgame.so", noise(1536 * 1024), false);
    for (int i = 0; i < 60; ++i)
        w.add("assets/Game/source/part" + std::to_string(i) + ".bas", text(150 * 1024), true);
    return w.finish();
}

// All fields are in seconds. They are summed over the rounds and then divided into means.
struct Timing {
    double native = 0, tools = 0;
    double read = 0, sign = 0, verify = 0; // the native part's pieces (verify: with the write)
};

Timing measure(const fs::path &dir, const fs::path &unsignedApk, const fs::path &key,
               const fs::path &cert, int rounds) {
    Timing t;
    for (int i = 0; i < rounds; ++i) {
        // What a build does: map the input, lay the signed APK out straight
        // into the file, verify from what was written.
        auto t0 = Clock::now();
        MappedFile in;
        SigningIdentity id;
        ZipArchive a;
        std::vector<ZipItem> items;
        std::string error;
        // The chain stops at the first failed step. Once ok is false, the loop below still adds
        // items but makes no further apkItem calls.
        bool ok = in.open(unsignedApk, true) && bool(readDefaultKey(cert, key, id)) &&
                  bool(ZipArchive::view(in.data(), in.size(), a));
        for (const auto &e : a.entries()) {
            items.emplace_back();
            ok = ok && apkItem(a, e, items.back(), error);
        }
        auto t1 = Clock::now();
        apksig::WrittenDigests digests;
        FileApkOutput out;
        bool signedOk = ok && out.open(dir / "native.apk") &&
                        signApkTo(items, id, SignOptions{14}, out, digests, error);
        // close() is evaluated first so the output file is closed even when signing failed.
        signedOk = out.close() && signedOk;
        auto t2 = Clock::now();
        MappedFile written;
        // The signed file is mapped again from disk, and the digests recorded while signing are
        // passed to the verifier.
        const bool verified = signedOk && written.open(dir / "native.apk") &&
                              verifyApk(written.data(), written.size(), &digests).ok;
        written.close();
        // The native total spans all three phases. read, sign and verify split it at t1 and t2.
        t.native += since(t0);
        t.read += std::chrono::duration<double>(t1 - t0).count();
        t.sign += std::chrono::duration<double>(t2 - t1).count();
        t.verify += since(t2);
        // readDefaultKey, ZipArchive::view and verifyApk are given no error string. A failure
        // there can print an empty message.
        if (!verified) std::printf("  (native signing failed: %s)\n", error.c_str());

        t0 = Clock::now();
        // Each tool step runs only if the previous one succeeded. The elapsed time is counted
        // either way.
        run("zipalign -f -p 4 " + q(unsignedApk) + " " + q(dir / "aligned.apk")) &&
            run("apksigner sign --key " + q(key) + " --cert " + q(cert) +
                " --v4-signing-enabled false --out " + q(dir / "tools.apk") + " " +
                q(dir / "aligned.apk")) &&
            run("apksigner verify " + q(dir / "tools.apk"));
        t.tools += since(t0);
    }
    // Turns the sums into means per round.
    for (double *v : {&t.native, &t.tools, &t.read, &t.sign, &t.verify}) *v /= rounds;
    return t;
}

void print(const char *what, std::uintmax_t size, const Timing &t) {
    std::printf("%s (%.0f KB):\n", what, static_cast<double>(size) / 1024);
    std::printf("  native align + sign + verify:          %8.1f ms\n", t.native * 1000);
    std::printf("    (map %.1f, align + sign + write %.1f, verify %.1f)\n",
                t.read * 1000, t.sign * 1000, t.verify * 1000);
    std::printf("  zipalign + apksigner sign + verify:     %8.1f ms\n", t.tools * 1000);
    // For example, 2.5 s for the tools against 0.1 s native prints 25.0x.
    std::printf("  speed-up:                               %8.1fx (goal >= 25)\n",
                t.tools / t.native);
}

} // namespace

int main() {
    // Inputs are located next to the running binary through /proc, so this needs Linux.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path base = bin / "programs/basicapk/work/unsigned.apk";
    if (!fs::exists(base)) {
        std::printf("apkweld_sign_bench: build the base APK first (%s)\n", base.c_str());
        return 1;
    }
    // The process id in the name keeps concurrent runs from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("apkweld_sign_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path key = dir / "key.pk8", cert = dir / "cert.x509.pem";
    std::string error;
    // A fresh key and certificate are made in the temporary folder, and both sides sign with them.
    if (!makeDefaultKey(cert, key, error)) {
        std::printf("apkweld_sign_bench: no key: %s\n", error.c_str());
        return 1;
    }
    Bytes unsignedBase;
    readFile(base, unsignedBase);
    const Bytes big = generated(unsignedBase);
    const fs::path bigApk = dir / "big-unsigned.apk";
    writeFile(bigApk, big);

    // The small APK gets 5 rounds and the large one 3, keeping the total time short.
    print("base APK", fs::file_size(base), measure(dir, base, key, cert, 5));
    print("generated APK", fs::file_size(bigApk), measure(dir, bigApk, key, cert, 3));
    fs::remove_all(dir);
    return 0;
}
