// The home directory's walk on Windows: a junction or a symbolic link to a
// folder is not followed (it could loop, or lead out of the home directory),
// as the native walk does not follow links. Wine shows a Unix symbolic link
// to a folder as a folder with a reparse point, like a junction.
#include "analysis/local_tree.h"
#include "device_win_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tansy {
namespace {

using wintest::winPath;

TEST(LocalTreeWin, LinksToFoldersAreNotFollowed) {
    // tests/fixtures/home-links: nuv-basic/source/game.bas, and "elsewhere",
    // a link to the demo device's storage outside that folder.
    const std::string home = winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/home-links/");
    ASSERT_NE(GetFileAttributesA((home + "elsewhere").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the link of the fixture is missing";
    FolderTree tree = walkFolderTree(home);
    std::sort(tree.folders.begin(), tree.folders.end());
    EXPECT_EQ(tree.folders, (std::vector<std::string>{"nuv-basic/", "nuv-basic/source/"}));
    EXPECT_EQ(tree.files, (std::vector<std::string>{"nuv-basic/source/game.bas"}));
}

} // namespace
} // namespace tansy
