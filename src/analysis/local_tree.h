// The file list of the computer folder kind: every folder and file below the
// home directory, relative to it, with the wizard's own files left out.
#pragma once

#include <string>
#include <vector>

namespace tansy {

// Relative paths below root ("/" separators, folders ending with "/"):
// folders breadth first, then the files of each folder in the same order.
// root ends with the platform's separator.
struct FolderTree {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};
FolderTree walkFolderTree(const std::string& root); // local_tree_win / _posix

// When path is not already in the canonical spelling of one of the
// interpreter's folders but starts with it in another letter case, its start
// takes the canonical spelling ("NUV-Basic/Source/x" becomes
// "nuv-basic/source/x").
std::string canonicalInterpreterPath(std::string path);

// The folders, then the files whose names do not end in ".nuv", ".xml" or
// ".apk" in any letter case (the projects, build scripts and packages the
// wizard writes there), each in canonical spelling.
std::vector<std::string> localFileList(const FolderTree& tree);

} // namespace tansy
