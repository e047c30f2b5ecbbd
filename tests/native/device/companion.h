// The companion-app stand-in, started for one test on loopback, and the
// guard that keeps WiFi tests from sending anything outside the private
// network namespace that ./dev runs them in.
#pragma once

#include "device/sockets.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace tansy::testing {

// Empty when WiFi tests may send; otherwise why not. Discovery broadcasts to
// the host's own network, which is loopback only inside the namespace.
inline std::string whyNoWifiTests() {
    const char* inNamespace = std::getenv("TANSY_IN_NETNS");
    if (!inNamespace || std::strcmp(inNamespace, "1") != 0)
        return "WiFi tests broadcast; they run only inside the private network namespace "
               "(./dev native sets TANSY_IN_NETNS=1)";
    uint32_t own = net::firstIPv4Of(net::hostName());
    unsigned char first = 0;
    std::memcpy(&first, &own, 1);
    if (first != 127) return "the host name does not resolve to a loopback address";
    return {};
}

#define REQUIRE_PRIVATE_NETWORK()                                                                  \
    do {                                                                                           \
        std::string why = ::tansy::testing::whyNoWifiTests();                                      \
        if (!why.empty()) GTEST_SKIP() << why;                                                     \
    } while (0)

class Companion {
  public:
    Companion(const std::string& deviceFolder, const std::string& stateFolder)
        : state_(stateFolder) {
        std::string program = std::string(TANSY_BINARY_DIR) + "/programs/companionemu/companionemu";
        std::vector<std::string> words{program, deviceFolder, stateFolder};
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        for (int i = 0; i < 500 && pid_ && !std::filesystem::exists(stateFolder + "/ready"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Companion() {
        if (!pid_) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        std::filesystem::remove(state_ + "/ready");
    }
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    bool ready() const { return pid_ && std::filesystem::exists(state_ + "/ready"); }
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::ifstream in(state_ + "/companion.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    std::string state_;
    pid_t pid_ = 0;
};

} // namespace tansy::testing
