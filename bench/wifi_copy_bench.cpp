// A copy over WiFi from the companion-app stand-in on loopback, as the copy
// screen runs it once the device is known: 1,000 files of 1 KB against one
// file of the same total size. Prints the time of each copy (up to its
// outcome, without the worker's closing pause; the one discovery of the copy
// and its 500 ms pause included) and their ratio. Goal: the many small files
// take at most 3x the one large file. Runs inside the private network
// namespace of ./dev bench (discovery broadcasts).
#include "device/device_access.h"
#include "device/sockets.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFiles = 1000;
constexpr size_t kFileSize = 1024;

// Times the copy up to its outcome.
class Timing : public tansy::DeviceEvents {
  public:
    void deviceFound() override {}
    void copyingFiles(size_t, size_t) override {}
    void copyFailed(tansy::CopyFailureKind, const std::string& file) override { failed = file; }
    void copyFinished(bool done) override {
        copied = done;
        end = Clock::now();
    }
    void installStarted() override {}
    void installFinished(bool) override {}
    void workerFinished() override {}
    bool copied = false;
    std::string failed;
    Clock::time_point end;
};

void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

double copySeconds(const fs::path& root, const std::string& home, const tansy::CopyJob& job,
                   bool& copied) {
    tansy::DeviceContext wifi{(root / "tools").string(), home, tansy::kConnectionWifi};
    tansy::DeviceState state;
    state.deviceName = "Acme falcon";
    state.deviceStorageRoot = "/sdcard/";
    Timing timing;
    const auto start = Clock::now();
    tansy::copyProjectFromDevice(wifi, state, job, timing);
    copied = timing.copied;
    if (!copied) std::printf("copy failed at %s\n", timing.failed.c_str());
    return std::chrono::duration<double>(timing.end - start).count();
}

} // namespace

int main() {
    uint32_t own = tansy::net::firstIPv4Of(tansy::net::hostName());
    unsigned char first = 0;
    std::memcpy(&first, &own, 1);
    if (!std::getenv("TANSY_IN_NETNS") || first != 127) {
        std::printf("wifi copy: skipped (discovery broadcasts; run through ./dev bench)\n");
        return 0;
    }
    char pattern[] = "/tmp/tansy-wifi-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    write(root / "device/device.ini", "brand=Acme\ndevice=falcon\ndisplay_name=Acme falcon\n"
                                      "storage_root=/sdcard/\ngreeting=plain\n");
    const fs::path storage = root / "device/storage/sdcard/nuv-basic";
    write(storage / "source/main.bas", "PRINT 1\r\n");
    std::string small(kFileSize, 's');
    std::vector<std::string> many = {"0nuv-basic/data/"};
    for (size_t i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04zu.bin", i);
        small[0] = static_cast<char>('a' + i % 26);
        write(storage / "data" / name, small);
        many.push_back(std::string("0nuv-basic/data/") + name);
    }
    write(storage / "big/one.bin", std::string(kFiles * kFileSize, 'b'));
    fs::create_directories(root / "state");
    fs::create_directories(root / "tools");

    std::string program = std::string(TANSY_BINARY_DIR) + "/programs/companionemu/companionemu";
    std::vector<std::string> words{program, (root / "device").string(), (root / "state").string()};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::printf("wifi copy: the companion stand-in did not start (%s)\n", program.c_str());
        return 1;
    }
    for (int i = 0; i < 500 && !fs::exists(root / "state/ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // The best of three runs each, so that other work on the machine does
    // not decide the figures.
    bool manyCopied = true, oneCopied = true;
    double manySeconds = 1e9, oneSeconds = 1e9;
    for (int run = 0; run < 3 && manyCopied && oneCopied; ++run) {
        manySeconds = std::min(
            manySeconds, copySeconds(root, (root / "home-many").string() + "/",
                                     tansy::CopyJob{"nuv-basic/source/main.bas", many, {}},
                                     manyCopied));
        oneSeconds = std::min(
            oneSeconds,
            copySeconds(root, (root / "home-one").string() + "/",
                        tansy::CopyJob{"nuv-basic/source/main.bas", {"0nuv-basic/big/one.bin"}, {}},
                        oneCopied));
    }

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (!manyCopied || !oneCopied) return 1;
    std::printf("wifi copy: %zu files of %zu bytes: %.3f s (%.2f ms a file); one file of %zu "
                "bytes: %.3f s; ratio %.2fx (goal: at most 3x)\n",
                kFiles, kFileSize, manySeconds, (manySeconds * 1000) / kFiles, kFiles * kFileSize,
                oneSeconds, manySeconds / oneSeconds);
    return 0;
}
