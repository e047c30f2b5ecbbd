/*
 * Checks three helpers behind the project tiles: oldestProjectFiles, which picks the oldest
 * entries by their time; stepMarquee, which swings a name wider than its tile back and forth one
 * step per call; and splitAtFirstBlank, which breaks the new-project label into two lines. Each
 * test calls one helper directly with fixed input and compares the result.
 */
#include "screens/project_tiles.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

// Reduces the entries to their names, so that order and content can be compared as a single
// vector.
std::vector<std::string> names(const std::vector<ProjectFileEntry>& entries) {
    std::vector<std::string> out;
    for (const ProjectFileEntry& e : entries)
        out.push_back(e.name);
    return out;
}

// Times are i * 1000, so p1 at 1000 is the oldest; with no limit given 17 of the 20 come back, and
// p18 to p20, the newest, are dropped.
TEST(ProjectTiles, TwentyFilesGiveTheSeventeenOldestOldestFirst) {
    std::vector<ProjectFileEntry> entries;
    // Written newest first, so that the order comes from the times alone.
    for (int i = 20; i >= 1; --i)
        entries.push_back({"p" + std::to_string(i) + ".nuv", static_cast<uint64_t>(i) * 1000});
    std::vector<std::string> kept = names(oldestProjectFiles(entries));
    ASSERT_EQ(kept.size(), 17u);
    EXPECT_EQ(kept.front(), "p1.nuv");
    EXPECT_EQ(kept[1], "p2.nuv");
    EXPECT_EQ(kept.back(), "p17.nuv");
}

// b and a share time 5 and come out in their input order behind c at 1, which shows the sort is
// stable; the second argument caps the count.
TEST(ProjectTiles, EqualTimesKeepTheirOrderAndFewFilesAreAllKept) {
    std::vector<ProjectFileEntry> entries{{"b.nuv", 5}, {"a.nuv", 5}, {"c.nuv", 1}};
    EXPECT_EQ(names(oldestProjectFiles(entries)),
              (std::vector<std::string>{"c.nuv", "b.nuv", "a.nuv"}));
    EXPECT_TRUE(oldestProjectFiles({}).empty());
    EXPECT_EQ(oldestProjectFiles(entries, 1).size(), 1u);
}

// A name 80 pixels wide may move between 69 - 80 = -11 and 0.
TEST(ProjectTiles, MarqueeSwingsBetweenTheNamesStartAndEnd) {
    struct Case {
        int offset, direction;
        MarqueeStep expected;
    };
    // Each step moves the name by 3: direction 0 lowers the offset and 1 raises it. A step that
    // passes -11 or 0, as -9 to -12 or 0 to 3, flips the direction and returns draw false; the
    // next step comes back inside.
    const Case cases[] = {
        {0, 0, {-3, 0, true}},  {-9, 0, {-12, 1, false}}, {-12, 1, {-9, 1, true}},
        {-3, 1, {0, 1, true}},  {0, 1, {3, 0, false}},    {3, 0, {0, 0, true}},
        {-6, 0, {-9, 0, true}}, {-11, 1, {-8, 1, true}},
    };
    for (const Case& c : cases) {
        MarqueeStep s = stepMarquee(c.offset, c.direction, 80);
        EXPECT_EQ(s.offset, c.expected.offset) << c.offset << "/" << c.direction;
        EXPECT_EQ(s.direction, c.expected.direction) << c.offset << "/" << c.direction;
        EXPECT_EQ(s.draw, c.expected.draw) << c.offset << "/" << c.direction;
    }
}

// Only the first blank splits, so "projet ici" stays whole; with no blank the second line is
// empty, and empty text gives two empty lines.
TEST(ProjectTiles, NewProjectLabelSplitsAtItsFirstBlank) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"New project", "New", "project"},
        {"Nouveau projet ici", "Nouveau", "projet ici"},
        {"Neu", "Neu", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        TwoLines lines = splitAtFirstBlank(c.text);
        EXPECT_EQ(lines.first, c.first) << c.text;
        EXPECT_EQ(lines.second, c.second) << c.text;
    }
}

} // namespace
} // namespace tansy
