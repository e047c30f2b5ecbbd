#include "base/new_file.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace apkweld {

NewFileResult moveToNewName(const std::filesystem::path &from, const std::filesystem::path &to) {
    // link() fails when the name is taken, which rename() would not.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return NewFileResult::Moved;
    }
    if (errno == EEXIST) return NewFileResult::Exists;
    // A file system without hard links (FAT on a USB stick): look, then move.
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) return NewFileResult::Exists;
    return std::rename(from.c_str(), to.c_str()) == 0 ? NewFileResult::Moved
                                                      : NewFileResult::Failed;
}

} // namespace apkweld
