// The computer folder kind's file list: the walk of the home directory, the
// wizard's own files left out, the interpreter's folders in canonical spelling.
#include "analysis/local_tree.h"

#include "../device/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tansy {
namespace {

TEST(LocalTree, CanonicalSpellingOfTheInterpreterFolders) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"NUV-Basic/Source/", "nuv-basic/source/"},
        {"NUV-BASIC/source/x.BAS", "nuv-basic/source/x.BAS"},
        {"Nuv-Basic/Data/Logo.png", "nuv-basic/data/Logo.png"},
        {"nuv-basic/DATABASES/", "nuv-basic/databases/"},
        {"NUV-BASIC/", "nuv-basic/"},
        {"nuv-basic/Other/", "nuv-basic/Other/"},
        {"Music/NUV-BASIC/", "Music/NUV-BASIC/"},
        // Already holds the canonical text somewhere: left as it is.
        {"NUV-BASIC/source/nuv-basic/source/", "NUV-BASIC/source/nuv-basic/source/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonicalInterpreterPath(c.in), c.out) << c.in;
}

TEST(LocalTree, TheWizardsOwnFilesAreLeftOut) {
    FolderTree tree;
    tree.folders = {"NUV-Basic/", "NUV-Basic/Source/"};
    tree.files = {"game.nuv",  "GAME.XML",  "game.Apk",  "NUV-Basic/Source/demo.BAS",
                  "notes.txt", "x.apk.txt", "script.xml"};
    EXPECT_EQ(localFileList(tree),
              (std::vector<std::string>{"nuv-basic/", "nuv-basic/source/",
                                        "nuv-basic/source/demo.BAS", "notes.txt", "x.apk.txt"}));
}

TEST(LocalTree, WalkListsFoldersBreadthFirstThenFiles) {
    testing::ScratchFolder home;
    namespace fs = std::filesystem;
    fs::create_directories(home.path() + "b/deep/deeper");
    fs::create_directories(home.path() + "a");
    std::ofstream(home.path() + "top.txt") << "x";
    std::ofstream(home.path() + "b/deep/deeper/f.bas") << "x";
    std::ofstream(home.path() + "a/g.txt") << "x";

    FolderTree tree = walkFolderTree(home.path());
    ASSERT_EQ(tree.folders.size(), 4u);
    // Both top folders come before anything deeper.
    std::vector<std::string> top(tree.folders.begin(), tree.folders.begin() + 2);
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"a/", "b/"}));
    EXPECT_EQ(tree.folders[2], "b/deep/");
    EXPECT_EQ(tree.folders[3], "b/deep/deeper/");
    std::vector<std::string> files = tree.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a/g.txt", "b/deep/deeper/f.bas", "top.txt"}));
    EXPECT_EQ(tree.files.front(), "top.txt");
}

} // namespace
} // namespace tansy
