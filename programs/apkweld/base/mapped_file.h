// A whole file seen in memory through the system's file mapping: read
// without a copy, and the pages it touches are the page cache's, not the
// process's own memory (a 200 MB APK costs no 200 MB of private memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace apkweld {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile() { close(); }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    MappedFile(MappedFile &&other) noexcept { swap(other); }
    MappedFile &operator=(MappedFile &&other) noexcept {
        if (this != &other) {
            close();
            swap(other);
        }
        return *this;
    }

    // Maps the file read-only; false when it cannot be opened or mapped.
    // An empty file maps to no bytes. `whole`: every page will be read, so
    // they are mapped at once rather than one fault at a time (on Linux).
    bool open(const std::filesystem::path &p, bool whole = false);
    // Only `length` bytes from `offset` (which must lie in the file).
    bool open(const std::filesystem::path &p, std::uint64_t offset, std::size_t length,
              bool whole);
    void close();
    const std::uint8_t *data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    void swap(MappedFile &other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(handle_, other.handle_);
        std::swap(view_, other.view_);
        std::swap(viewSize_, other.viewSize_);
    }
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    void *view_ = nullptr; // where the mapping begins (a page before data_ at most)
    std::size_t viewSize_ = 0;
    void *handle_ = nullptr; // the mapping object on Windows
};

} // namespace apkweld
