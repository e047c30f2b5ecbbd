// A fixture device for one test: a scratch folder holding the device
// (device.ini and a copy of the demo device's storage), the tools folder,
// the home directory, the temporary folder and the stand-ins' state, with the
// environment that points the adb stand-in at it. Posted messages are
// recorded.
#pragma once

#include "common/messages.h"
#include "device/device_state.h"
#include "scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tansy::testing {

using Posted = std::vector<std::pair<unsigned, intptr_t>>;

class DeviceBench {
  public:
    // extraSettings are device.ini lines that override the demo device's.
    explicit DeviceBench(const std::string& extraSettings = "", bool demoStorage = true) {
        namespace fs = std::filesystem;
        const std::string demo = std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device/";
        for (const char* sub : {"device", "tools", "home", "temp", "state"})
            fs::create_directories(scratch_ / sub);
        std::ifstream in(demo + "device.ini");
        std::stringstream ini;
        ini << in.rdbuf() << "\n" << extraSettings << "\n";
        write("device/device.ini", ini.str());
        if (demoStorage)
            fs::copy(demo + "storage", scratch_ / "device/storage", fs::copy_options::recursive);
        else
            fs::create_directories(scratch_ / "device/storage");

        setenv("TANSY_ADBEMU_DEVICE", (scratch_ / "device").c_str(), 1);
        setenv("TANSY_ADBEMU_STATE", (scratch_ / "state").c_str(), 1);
        if (const char* t = getenv("TEMP")) oldTemp_ = t, hadTemp_ = true;
        setenv("TEMP", (scratch_ / "temp").c_str(), 1);
        static std::once_flag pathOnce;
        std::call_once(pathOnce, [] {
            std::string path = std::string(TANSY_BINARY_DIR) +
                               "/programs/adbemu:" + (getenv("PATH") ? getenv("PATH") : "");
            setenv("PATH", path.c_str(), 1);
        });
        setMessageTarget({[this](unsigned m, intptr_t p) {
                              std::lock_guard<std::mutex> lock(mutex_);
                              posted_.emplace_back(m, p);
                          },
                          {}});
    }
    ~DeviceBench() {
        setMessageTarget({});
        unsetenv("TANSY_ADBEMU_DEVICE");
        unsetenv("TANSY_ADBEMU_STATE");
        if (hadTemp_)
            setenv("TEMP", oldTemp_.c_str(), 1);
        else
            unsetenv("TEMP");
    }

    DeviceContext context(ConnectionKind kind) const {
        return DeviceContext{scratch_ / "tools", scratch_ / "home/", kind};
    }
    std::string path(const std::string& sub) const { return scratch_ / sub; }
    bool has(const std::string& sub) const { return scratch_.has(sub); }
    void write(const std::string& sub, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(scratch_ / sub).parent_path());
        std::ofstream(scratch_ / sub, std::ios::binary) << content;
    }
    std::string read(const std::string& sub) const {
        std::ifstream in(scratch_ / sub, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The command lines the adb stand-in received, one per call.
    std::vector<std::string> adbCalls() const {
        std::vector<std::string> lines;
        std::ifstream in(scratch_ / "state/adb.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    Posted posted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return posted_;
    }

  private:
    ScratchFolder scratch_;
    std::string oldTemp_;
    bool hadTemp_ = false;
    std::mutex mutex_;
    Posted posted_;
};

} // namespace tansy::testing
