#include "analysis/local_tree.h"

#include "common/text.h"

namespace tansy {

std::string canonicalInterpreterPath(std::string path) {
    for (std::string_view canonical :
         {"nuv-basic/source/", "nuv-basic/databases/", "nuv-basic/data/", "nuv-basic/"}) {
        if (path.find(canonical) == std::string::npos &&
            startsWith(ansiLower(path.substr(0, canonical.size())), canonical))
            path.replace(0, canonical.size(), canonical);
    }
    return path;
}

std::vector<std::string> localFileList(const FolderTree& tree) {
    std::vector<std::string> list;
    list.reserve(tree.folders.size() + tree.files.size());
    for (const std::string& folder : tree.folders)
        list.push_back(canonicalInterpreterPath(folder));
    for (const std::string& file : tree.files) {
        std::string lower = ansiLower(file);
        if (endsWith(lower, ".nuv") || endsWith(lower, ".xml") || endsWith(lower, ".apk")) continue;
        list.push_back(canonicalInterpreterPath(file));
    }
    return list;
}

} // namespace tansy
