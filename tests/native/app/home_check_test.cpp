#include "app/clickable_ids.h"
#include "screens/home_check.h"

#include "app_temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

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

// Files may not grow past zero bytes while it lives, as on a full disk: a
// file can still be created, but no byte written to it reaches the disk.
class NoRoomForBytes {
  public:
    NoRoomForBytes() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomForBytes() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(HomeCheck, AWriteThatFailsFailsEvenWhenTheFileWasCreated) {
    AppTempFolder tmp;
    bool canWrite;
    {
        NoRoomForBytes full;
        canWrite = canWriteInFolder(tmp.folder());
    }
    EXPECT_FALSE(canWrite);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.folder())); // the empty probe is gone too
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
