#include "screens/home_check.h"

#include "device/local_files.h"
#include "platform/files.h"

namespace tansy {

bool canWriteInFolder(const std::string& homeDirectory) {
    const std::string probe = homeDirectory + "dummy.test";
    if (files::fileExists(probe)) localfs::deleteFile(probe);
    // Judged by the write itself: a stale probe that could not be removed
    // (read-only) exists whether or not this write reached the disk.
    const bool stale = files::fileExists(probe);
    const bool written = files::writeWholeFile(probe, "null\r\n");
    // What a failed write left (a file cut short on a full disk) goes too;
    // a stale probe is not ours to remove.
    if (written || !stale) localfs::deleteFile(probe);
    return written;
}

std::string notWritableMessage(const std::string& homeDirectory) {
    return "You don't have the rights to write in\r"
           "your home directory:\r" +
           homeDirectory +
           "\r\r"
           "Either change your home directory, or\r"
           "right-click Tansy APK > Run as Admin.";
}

} // namespace tansy
