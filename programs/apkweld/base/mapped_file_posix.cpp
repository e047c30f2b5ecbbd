#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apkweld {

bool MappedFile::open(const std::filesystem::path &p) {
    close();
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0) {
        void *m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd,
                         0);
        ok = m != MAP_FAILED;
        if (ok) {
            data_ = static_cast<const std::uint8_t *>(m);
            size_ = static_cast<std::size_t>(st.st_size);
            // Read from start to end (the digests), each page once.
            ::madvise(m, size_, MADV_SEQUENTIAL);
        }
    }
    ::close(fd);
    return ok;
}

void MappedFile::close() {
    if (data_) ::munmap(const_cast<std::uint8_t *>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace apkweld
