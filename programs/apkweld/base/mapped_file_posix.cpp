/*
 * Maps a file, or a range of it, read-only with mmap. open clamps the requested range to the
 * file's size, moves the mapping start down to a page boundary and points data_ past that slack,
 * so callers see exactly the bytes asked for. close unmaps the whole view. The mapping stays valid
 * after the descriptor is closed.
 */
#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apkweld {

bool MappedFile::open(const std::filesystem::path &p, bool whole) {
    // A length of SIZE_MAX is clamped below to the file's size, so this maps the whole file.
    return open(p, 0, static_cast<std::size_t>(-1), whole);
}

bool MappedFile::open(const std::filesystem::path &p, std::uint64_t offset, std::size_t length,
                      bool whole) {
    // Any earlier mapping is released first, so a failed open leaves the object empty.
    close();
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              offset <= static_cast<std::uint64_t>(st.st_size);
    if (ok) {
        const std::uint64_t rest = static_cast<std::uint64_t>(st.st_size) - offset;
        if (length > rest) length = static_cast<std::size_t>(rest);
    }
    // A zero length skips mmap and succeeds with no data.
    if (ok && length > 0) {
        const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        // mmap offsets must be page-aligned: with 4096-byte pages, offset 5000 maps from 4096, and
        // data_ starts 904 bytes in.
        const std::uint64_t start = offset / page * page;
        const std::size_t size = static_cast<std::size_t>(offset - start) + length;
        int flags = MAP_SHARED;
#ifdef MAP_POPULATE
        if (whole) flags |= MAP_POPULATE;
#endif
        void *m = ::mmap(nullptr, size, PROT_READ, flags, fd, static_cast<off_t>(start));
        ok = m != MAP_FAILED;
        if (ok) {
            view_ = m;
            viewSize_ = size;
            data_ = static_cast<const std::uint8_t *>(m) + (offset - start);
            size_ = length;
        }
    }
    ::close(fd);
    return ok;
}

void MappedFile::close() {
    if (view_) ::munmap(view_, viewSize_);
    view_ = nullptr;
    viewSize_ = 0;
    data_ = nullptr;
    size_ = 0;
}

} // namespace apkweld
