/*
 * Maps a file, or a range of it, read-only through CreateFileMappingW and MapViewOfFile. open
 * clamps the requested range to the file's size, moves the view start down to the allocation
 * granularity and offsets data_ to the requested byte. The mapping handle is kept in handle_ while
 * the file handle is closed at once, and close releases the view and then the mapping. The `whole`
 * hint has no effect here.
 */
#include "base/mapped_file.h"

#include <windows.h>

namespace apkweld {

bool MappedFile::open(const std::filesystem::path &p, bool whole) {
    // SIZE_MAX is clamped to the file's size below, so this maps the whole file.
    return open(p, 0, static_cast<std::size_t>(-1), whole);
}

bool MappedFile::open(const std::filesystem::path &p, std::uint64_t offset, std::size_t length,
                      bool) {
    // Any earlier view and mapping are released first, so a failed open leaves the object empty.
    close();
    // Others may write or delete it meanwhile: the builder maps the file it
    // is itself still writing.
    HANDLE file = CreateFileW(p.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER fileSize;
    // An offset equal to the size is allowed; it yields zero bytes, success and no mapping.
    bool ok = GetFileSizeEx(file, &fileSize) != 0 && fileSize.QuadPart >= 0 &&
              offset <= static_cast<unsigned long long>(fileSize.QuadPart);
    if (ok) {
        const unsigned long long rest = static_cast<unsigned long long>(fileSize.QuadPart) - offset;
        if (length > rest) length = static_cast<std::size_t>(rest);
    }
    if (ok && length > 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const std::uint64_t granularity = info.dwAllocationGranularity;
        // View offsets must be multiples of the allocation granularity: offset 70000 with a
        // granularity of 65536 maps from 65536, and data_ starts 4464 bytes in.
        const std::uint64_t start = offset / granularity * granularity;
        const std::size_t size = static_cast<std::size_t>(offset - start) + length;
        // Sizes of 0 and 0 make the mapping cover the whole file; the view then takes only `size`
        // bytes of it.
        HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        // The 64-bit start is split into high and low 32-bit halves, as MapViewOfFile takes them.
        void *view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                                             static_cast<DWORD>(start & 0xFFFFFFFFu), size)
                             : nullptr;
        ok = view != nullptr;
        if (ok) {
            view_ = view;
            viewSize_ = size;
            data_ = static_cast<const std::uint8_t *>(view) + (offset - start);
            size_ = length;
            handle_ = mapping;
        } else if (mapping) {
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return ok;
}

void MappedFile::close() {
    // The view is unmapped before the mapping handle is closed.
    if (view_) UnmapViewOfFile(view_);
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    view_ = nullptr;
    viewSize_ = 0;
    data_ = nullptr;
    size_ = 0;
    handle_ = nullptr;
}

} // namespace apkweld
