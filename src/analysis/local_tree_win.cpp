#include "analysis/local_tree.h"

#include <windows.h>

#include <deque>

namespace tansy {

FolderTree walkFolderTree(const std::string& root) {
    FolderTree tree;
    std::deque<std::string> pending{""};
    while (!pending.empty()) {
        std::string relative = pending.front();
        pending.pop_front();
        std::string pattern = root;
        for (char c : relative)
            pattern += c == '/' ? '\\' : c;
        pattern += '*';
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A junction or a symbolic link to a folder is not followed,
                // as the native walk does not follow links: it could loop, or
                // lead out of the home directory. It is not listed either: it
                // is no folder of the home directory's own.
                if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
                tree.folders.push_back(relative + name + "/");
                pending.push_back(relative + name + "/");
            } else {
                tree.files.push_back(relative + name);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return tree;
}

} // namespace tansy
