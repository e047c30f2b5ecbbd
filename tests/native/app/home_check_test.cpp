#include "app/clickable_ids.h"
#include "app/home_check.h"

#include "app_temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tansy {
namespace {

using testing::AppTempFolder;

TEST(HomeCheck, WritableFolderPassesAndKeepsNothing) {
    AppTempFolder tmp;
    // A stale probe from an earlier crash is replaced, then removed too.
    std::ofstream(tmp.folder() + "dummy.test") << "old";
    EXPECT_TRUE(canWriteInFolder(tmp.folder()));
    EXPECT_FALSE(std::filesystem::exists(tmp.folder() + "dummy.test"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.folder()));
}

TEST(HomeCheck, MissingFolderFailsAndCreatesNothing) {
    AppTempFolder tmp;
    EXPECT_FALSE(canWriteInFolder(tmp.folder() + "gone/"));
    EXPECT_FALSE(std::filesystem::exists(tmp.folder() + "gone"));
}

TEST(HomeCheck, MessageNamesTheFolder) {
    EXPECT_EQ(notWritableMessage("C:\\APKs\\"),
              "You don't have the rights to write in\ryour home directory:\rC:\\APKs\\\r\r"
              "Either change your home directory, or\rright-click Tansy APK > Run as Admin.");
}

TEST(ClickableIds, TokensAreAddedOnceAndMatchWhole) {
    std::string ids;
    addClickableId(ids, 1004);
    addClickableId(ids, 1005);
    addClickableId(ids, 1004);
    EXPECT_EQ(ids, "<1004><1005>");
    EXPECT_TRUE(hasClickableId(ids, 1005));
    EXPECT_FALSE(hasClickableId(ids, 100));
    EXPECT_FALSE(hasClickableId(ids, 10045));
    EXPECT_FALSE(hasClickableId("", 1004));
}

} // namespace
} // namespace tansy
