/*
 * Checks the helpers behind the settings screens. These cover permission captions and the
 * select-all toggle over 21 permission rows, and the copy-to-storage choice built from parallel
 * item, check-value and flag lists. They also cover the texts and copy-button rule of the advanced
 * screen.
 */
#include "project/settings_choices.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(PermissionCaption, NamesInSentenceCaseWithLongNamesShortened) {
    EXPECT_EQ(permissionCaption(0), "Write external storage");
    // Rows 0 to 20 each need a non-empty caption without underscores. Rows outside that range give
    // "".
    for (int row = 0; row < 21; ++row) {
        const std::string c = permissionCaption(row);
        EXPECT_FALSE(c.empty()) << row;
        EXPECT_EQ(c.find('_'), std::string::npos) << c;
    }
    // Find the one with four words to check the cut.
    bool sawCut = false;
    for (int row = 0; row < 21; ++row) {
        if (permissionCaption(row) == "Access location extra ") sawCut = true;
    }
    EXPECT_TRUE(sawCut);
    EXPECT_EQ(permissionCaption(21), "");
    EXPECT_EQ(permissionCaption(-1), "");
}

// Ten or fewer ticked boxes become all 21 ticked. Eleven or more leave only box 0 ticked, so 11
// ticked gives 1.
TEST(PermissionSelectAll, TicksAllUpToTenAndClearsFromEleven) {
    for (int ticked : {1, 10, 11, 21}) {
        std::array<bool, 21> boxes{};
        for (int i = 0; i < ticked; ++i)
            boxes[static_cast<size_t>(i)] = true;
        selectAllOrNonePermissions(boxes);
        const long after = std::count(boxes.begin(), boxes.end(), true);
        EXPECT_EQ(after, ticked <= 10 ? 21 : 1) << ticked;
        EXPECT_TRUE(boxes[0]) << ticked;
    }
}

struct Lists {
    std::vector<std::string> items;
    std::vector<int> checked;
    std::vector<int> flags;
    SelectionListsView view() { return {items, checked, flags}; }
};

// The entries are the three files with check value -1. Folders and the items with check value 0
// are left out. Each entry starts selected from its flag, so b.wav begins selected. After the
// choice, items with check value -1 form the file list, prefixed "1" when copied and "0"
// otherwise, and flags is rewritten to match.
TEST(CopyToStorage, ListsSelectedFilesAndRebuildsTheProjectFiles) {
    Lists l{{"nuv-basic/", "nuv-basic/data/", "nuv-basic/data/a.png", "nuv-basic/data/b.wav",
             "nuv-basic/data/c.txt", "nuv-basic/data/skip.txt"},
            {-1, -1, -1, -1, -1, 0},
            {0, 0, 0, 1, 0, 1}};
    l.checked[0] = 0; // the top folder is not selected
    std::vector<CopyEntry> entries = copyEntries(l.view());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, "nuv-basic/data/a.png");
    EXPECT_EQ(entries[1].item, 3u);
    EXPECT_TRUE(entries[1].selected);
    EXPECT_FALSE(entries[0].selected);

    entries[1].selected = false;
    entries[2].selected = true;
    const std::vector<std::string> files = applyCopyChoice(l.view(), entries);
    EXPECT_EQ(files, (std::vector<std::string>{"0nuv-basic/data/", "0nuv-basic/data/a.png",
                                               "0nuv-basic/data/b.wav", "1nuv-basic/data/c.txt"}));
    EXPECT_EQ(l.flags, (std::vector<int>{0, 0, 0, 0, 1, 0}));
}

// Select-all is offered when twice the selected count is at most n. So 1 of 3 gives true (2 ≤ 3),
// while 2 of 3 gives false (4 > 3).
TEST(CopyToStorage, SelectAllWhenAtMostHalfIsSelected) {
    struct Case {
        size_t n, s;
        bool all;
    } cases[] = {{4, 2, true}, {4, 3, false}, {3, 1, true}, {3, 2, false}, {0, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(copySelectAll(c.n, c.s), c.all) << c.n << " " << c.s;
}

TEST(AdvancedScreen, StorageTextsTitleAndCopyButtonRule) {
    EXPECT_EQ(storageCheckText("Create", "MyGame", "/data", "at installation"),
              "Create \"sdcard/MyGame/data\" at installation");
    EXPECT_EQ(advancedTitle("My Game", "1.0", "advanced settings"),
              "My Game 1.0 advanced settings");
    // The button is enabled only when a file, not a folder ending in "/", has check value -1.
    struct Case {
        std::vector<std::string> items;
        std::vector<int> checked;
        bool enabled;
    } cases[] = {
        {{}, {}, false},
        {{"a/", "a/b/"}, {-1, -1}, false},
        {{"a/", "a/x.png"}, {-1, 0}, false},
        {{"a/", "a/x.png"}, {0, -1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasSelectedFile(c.items, c.checked), c.enabled);
}

} // namespace
} // namespace tansy
