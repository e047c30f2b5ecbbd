#include "base/new_file.h"

#include <windows.h>

namespace apkweld {

NewFileResult moveToNewName(const std::filesystem::path &from, const std::filesystem::path &to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return NewFileResult::Moved;
    const DWORD e = GetLastError();
    return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? NewFileResult::Exists
                                                               : NewFileResult::Failed;
}

} // namespace apkweld
