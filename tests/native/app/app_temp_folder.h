// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace tansy::testing {

class AppTempFolder {
  public:
    AppTempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tansy-app-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~AppTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    AppTempFolder(const AppTempFolder&) = delete;
    AppTempFolder& operator=(const AppTempFolder&) = delete;

    // With a trailing "/", ready for concatenation like the program's folders.
    std::string folder() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

} // namespace tansy::testing
