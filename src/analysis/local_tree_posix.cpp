#include "analysis/local_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <deque>

namespace tansy {

FolderTree walkFolderTree(const std::string& root) {
    FolderTree tree;
    std::deque<std::string> pending{""};
    while (!pending.empty()) {
        std::string relative = pending.front();
        pending.pop_front();
        DIR* dir = opendir((root + relative).c_str());
        if (!dir) continue;
        std::vector<std::string> files;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            if (lstat((root + relative + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                tree.folders.push_back(relative + name + "/");
                pending.push_back(relative + name + "/");
            } else {
                tree.files.push_back(relative + name);
            }
        }
        closedir(dir);
    }
    return tree;
}

} // namespace tansy
