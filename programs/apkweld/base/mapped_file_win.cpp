#include "base/mapped_file.h"

#include <windows.h>

namespace apkweld {

bool MappedFile::open(const std::filesystem::path &p) {
    close();
    // Others may write or delete it meanwhile: the builder maps the file it
    // is itself still writing.
    HANDLE file = CreateFileW(p.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX;
    if (ok && size.QuadPart > 0) {
        HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const void *view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        ok = view != nullptr;
        if (ok) {
            data_ = static_cast<const std::uint8_t *>(view);
            size_ = static_cast<std::size_t>(size.QuadPart);
            handle_ = mapping;
        } else if (mapping) {
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return ok;
}

void MappedFile::close() {
    if (data_) UnmapViewOfFile(data_);
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    data_ = nullptr;
    size_ = 0;
    handle_ = nullptr;
}

} // namespace apkweld
