#include "app/home_check.h"

#include "device/local_files.h"
#include "platform/files.h"

namespace tansy {

bool canWriteInFolder(const std::string& homeDirectory) {
    const std::string probe = homeDirectory + "dummy.test";
    if (files::fileExists(probe)) localfs::deleteFile(probe);
    files::writeWholeFile(probe, "null\r\n");
    if (!files::fileExists(probe)) return false;
    localfs::deleteFile(probe);
    return true;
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
