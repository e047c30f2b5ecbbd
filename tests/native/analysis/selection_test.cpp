// The selection rules: candidates, checks restored from a project, the tree
// and its parents, toggling, the count text and the project files made from
// the checks.
#include "analysis/selection.h"

#include <gtest/gtest.h>

#include <map>

namespace tansy {
namespace {

using Items = std::vector<std::string>;

TEST(Selection, MainProgramCandidates) {
    struct Case {
        const char* item;
        bool candidate;
    } cases[] = {
        {"nuv-basic/source/demo.bas", true},
        {"nuv-basic/source/notes.txt", true}, // any extension
        {"nuv-basic/source/sub/x.bas", false},
        {"nuv-basic/source/", false},
        {"nuv-basic/source/folder/", false},
        {"NUV-BASIC/source/demo.bas", false},
        {"nuv-basic/data/demo.bas", false},
        {"x/nuv-basic/source/demo.bas", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMainProgramCandidate(c.item), c.candidate) << c.item;
    EXPECT_TRUE(hasMainProgramCandidate({"nuv-basic/", "nuv-basic/source/a.bas"}));
    EXPECT_FALSE(hasMainProgramCandidate({"nuv-basic/", "nuv-basic/source/"}));
}

TEST(Selection, ChecksAndCopyFlagsComeBackFromTheProject) {
    Items list = {"nuv-basic/", "nuv-basic/data/", "nuv-basic/source/a.bas",
                  "nuv-basic/data/logo.png", "nuv-basic/data/Level.txt"};
    std::vector<std::string> saved = {"0nuv-basic/data/", "1nuv-basic/data/logo.png",
                                      "1nuv-basic/data/level.txt", "0gone.txt", ""};
    SelectionState s = prepareSelectionState(list, saved);
    EXPECT_EQ(s.items, list);
    EXPECT_EQ(s.checked, (std::vector<int>{0, -1, 0, -1, 0})); // letter case counts
    EXPECT_EQ(s.copyFlags, (std::vector<int>{0, 0, 0, 1, 0}));

    SelectionState fresh = prepareSelectionState(list, std::nullopt);
    EXPECT_EQ(fresh.checked, std::vector<int>(5, 0));
    EXPECT_EQ(fresh.copyFlags, std::vector<int>(5, 0));
}

// A name Windows forbids is an item (shown, never silently dropped), but not
// a selectable one.
TEST(Selection, PathsThatCouldLeaveTheHomeDirectoryAreNotItems) {
    SelectionState s = prepareSelectionState(
        {"ok/", "../up/", "/abs.txt", "a\\b.txt", "c:x.txt", "ok/../../x", "ok/f.txt"},
        std::nullopt);
    EXPECT_EQ(s.items, (Items{"ok/", "a\\b.txt", "c:x.txt", "ok/f.txt"}));
    EXPECT_EQ(s.selectable, (std::vector<char>{1, 0, 0, 1}));
}

// Items the computer cannot hold are shown without a box: a saved project
// does not check them, a folder's toggle passes them by, so every checked
// item is one that the copy and the build can use and the count says so.
TEST(Selection, ItemsTheComputerCannotHoldAreNeverSelected) {
    Items list = {"nuv-basic/",
                  "nuv-basic/data/",
                  "nuv-basic/data/bad:dir/",
                  "nuv-basic/source/game.bas",
                  "nuv-basic/source/CON.bas",
                  "nuv-basic/data/Song: Remix.mp3",
                  "nuv-basic/data/ok.png",
                  "nuv-basic/data/a?b.txt",
                  "nuv-basic/data/bad:dir/x.txt"};
    std::vector<std::string> saved = {"0nuv-basic/data/Song: Remix.mp3", "1nuv-basic/data/ok.png",
                                      "0nuv-basic/data/a?b.txt"};
    SelectionState s = prepareSelectionState(list, saved);
    EXPECT_EQ(s.selectable, (std::vector<char>{1, 1, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(s.checked, (std::vector<int>{0, 0, 0, 0, 0, 0, -1, 0, 0}));

    SelectionTree tree(s.items);
    ToggleEffect e = toggleItem(tree, s, 1, true); // nuv-basic/data/
    EXPECT_EQ(e.subtree, (std::vector<size_t>{1, 6}));
    EXPECT_EQ(s.checked, (std::vector<int>{0, -1, 0, 0, 0, 0, -1, 0, 0}));
    EXPECT_EQ(selectionCountText(s, "folder(s)", "file(s)", "selected"),
              "1 folder 1 file selected");
    EXPECT_EQ(selectedProjectFiles(s),
              (std::vector<std::string>{"0nuv-basic/data/", "1nuv-basic/data/ok.png"}));
    // A toggle of an item without a box changes nothing.
    e = toggleItem(tree, s, 5, true);
    EXPECT_TRUE(e.subtree.empty());
    EXPECT_TRUE(e.ancestorsToCheck.empty());
    EXPECT_EQ(s.checked[5], 0);

    // The note names them, a folder once for everything below it.
    EXPECT_EQ(unselectableNote(s, "Not here:"),
              "Not here: bad:dir/, CON.bas, Song: Remix.mp3, a?b.txt");
    SelectionState fine = prepareSelectionState({"nuv-basic/", "nuv-basic/x.txt"}, std::nullopt);
    EXPECT_EQ(unselectableNote(fine, "Not here:"), "");
}

// The parent rule written as its plain quadratic form: the first earlier
// item equal to the node's folder path, when that item has a node.
std::vector<TreeNodePlan> quadraticPlan(const Items& items) {
    std::vector<TreeNodePlan> plan;
    std::vector<bool> hasNode(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        bool folder = !item.empty() && item.back() == '/';
        std::string p = folder ? item.substr(0, item.size() - 1) : item;
        size_t slash = p.rfind('/');
        std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
        std::string parentPath = slash == std::string::npos ? "" : p.substr(0, slash + 1);
        size_t parent = SelectionTree::kRoot;
        if (!parentPath.empty())
            for (size_t j = 0; j < i; ++j)
                if (items[j] == parentPath) {
                    if (hasNode[j]) parent = j;
                    break;
                }
        if (name.empty()) continue;
        hasNode[i] = true;
        plan.push_back({i, parent, name, folder});
    }
    return plan;
}

void expectSamePlan(const Items& items) {
    std::vector<TreeNodePlan> want = quadraticPlan(items);
    SelectionTree tree(items);
    const std::vector<TreeNodePlan>& got = tree.nodes();
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) {
        EXPECT_EQ(got[n].item, want[n].item) << n;
        EXPECT_EQ(got[n].parent, want[n].parent) << n;
        EXPECT_EQ(got[n].name, want[n].name) << n;
        EXPECT_EQ(got[n].folder, want[n].folder) << n;
    }
}

TEST(SelectionTree, ParentsAreThoseOfTheFirstEarlierItemWithThePath) {
    Items items = {"nuv-basic/",
                   "nuv-basic/source/",
                   "nuv-basic/data/",
                   "nuv-basic/data/data/", // a folder named like its parent
                   "Music/",
                   "nuv-basic/data/", // listed twice: the first one is the parent
                   "orphan/child/",   // parent folder not listed: top level
                   "nuv-basic/source/demo.bas",
                   "nuv-basic/data/data", // a file named like its parent folder
                   "nuv-basic/data/data/data",
                   "top.txt",
                   "Music/tune.txt"};
    SelectionTree tree(items);
    std::map<size_t, size_t> parent;
    for (const TreeNodePlan& n : tree.nodes())
        parent[n.item] = n.parent;
    const size_t root = SelectionTree::kRoot;
    EXPECT_EQ(parent[0], root);
    EXPECT_EQ(parent[1], 0u);
    EXPECT_EQ(parent[3], 2u);
    EXPECT_EQ(parent[5], 0u);
    EXPECT_EQ(parent[6], root);
    EXPECT_EQ(parent[7], 1u);
    EXPECT_EQ(parent[8], 2u);
    EXPECT_EQ(parent[9], 3u);
    EXPECT_EQ(parent[10], root);
    EXPECT_EQ(parent[11], 4u);
    EXPECT_EQ(tree.nodes()[6].name, "child");
    expectSamePlan(items);
}

TEST(SelectionTree, SameTreeAsTheScanOfEarlierItemsOnAGeneratedListing) {
    Items items;
    for (int f = 0; f < 40; ++f) {
        items.push_back("f" + std::to_string(f) + "/");
        for (int s = 0; s < 3; ++s)
            items.push_back("f" + std::to_string(f) + "/s" + std::to_string(s) + "/");
    }
    items.push_back("f3/"); // a repeated folder
    for (int f = 0; f < 41; ++f)
        for (int k = 0; k < 5; ++k)
            items.push_back("f" + std::to_string(f) + "/s" + std::to_string(k % 4) + "/n" +
                            std::to_string(k));
    expectSamePlan(items);
}

TEST(SelectionTree, TogglingSetsDescendantsAndChecksAncestorBoxesOnly) {
    Items items = {"a/", "a/b/", "a/b/c/", "d/", "a/x.txt", "a/b/y.txt", "a/b/c/z.txt", "d/w.txt"};
    SelectionTree tree(items);
    std::vector<int> checked(items.size(), 0);

    // Checking a file inside unchecked folders: their boxes, not their checks.
    ToggleEffect e = toggleItem(tree, checked, 6, true);
    EXPECT_EQ(e.subtree, (std::vector<size_t>{6}));
    EXPECT_EQ(e.ancestorsToCheck, (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(checked, (std::vector<int>{0, 0, 0, 0, 0, 0, -1, 0}));

    // A folder takes its whole subtree with it.
    e = toggleItem(tree, checked, 1, true);
    EXPECT_EQ(e.subtree, (std::vector<size_t>{1, 2, 6, 5}));
    EXPECT_EQ(e.ancestorsToCheck, (std::vector<size_t>{0}));
    EXPECT_EQ(checked, (std::vector<int>{0, -1, -1, 0, 0, -1, -1, 0}));

    // Unchecking leaves the ancestors alone.
    e = toggleItem(tree, checked, 2, false);
    EXPECT_EQ(e.subtree, (std::vector<size_t>{2, 6}));
    EXPECT_TRUE(e.ancestorsToCheck.empty());
    EXPECT_EQ(checked, (std::vector<int>{0, -1, 0, 0, 0, -1, 0, 0}));
}

TEST(Selection, CountTextWithPluralForms) {
    struct Case {
        std::vector<int> checked; // folders a/ b/ c/, files a/1 a/2
        const char* english;
        const char* dutch; // "folder(s)", "bestand(en)", "geselecteerd"
    } cases[] = {
        {{0, 0, 0, 0, 0}, "", ""},
        {{-1, 0, 0, 0, 0}, "1 folder selected", "1 folder geselecteerd"},
        {{0, 0, 0, -1, 0}, "1 file selected", "1 bestand geselecteerd"},
        {{-1, -1, -1, -1, 0}, "3 folders 1 file selected", "3 folders 1 bestand geselecteerd"},
        {{-1, 0, 0, -1, -1}, "1 folder 2 files selected", "1 folder 2 bestanden geselecteerd"},
    };
    for (const Case& c : cases) {
        SelectionState s;
        s.items = {"a/", "b/", "c/", "a/1", "a/2"};
        s.checked = c.checked;
        s.copyFlags.assign(5, 0);
        EXPECT_EQ(selectionCountText(s, "folder(s)", "file(s)", "selected"), c.english);
        EXPECT_EQ(selectionCountText(s, "folder(s)", "bestand(en)", "geselecteerd"), c.dutch)
            << c.english;
    }
    EXPECT_EQ(pluralForm("fichier(s) choisi(s)", 2), "fichiers choisis");
    EXPECT_EQ(pluralForm("bestand(en)", 1), "bestand");
    EXPECT_EQ(pluralForm("Datei(en)", 0), "Datei");
}

TEST(Selection, ProjectFilesFromTheChecks) {
    SelectionState s;
    s.items = {"nuv-basic/",
               "nuv-basic/data/",
               "nuv-basic/data/logo.png",
               "nuv-basic/data/Thumbs.DB",
               "nuv-basic/data/a?b.txt",
               "nuv-basic/data/q\"x.txt",
               "nuv-basic/data/ok.txt",
               "nuv-basic/data/thumbs.db.txt"};
    s.checked = {0, -1, -1, -1, -1, -1, 0, -1};
    s.copyFlags = {0, 0, 1, 1, 0, 0, 1, 0};
    EXPECT_EQ(selectedProjectFiles(s),
              (std::vector<std::string>{"0nuv-basic/data/", "1nuv-basic/data/logo.png",
                                        "0nuv-basic/data/thumbs.db.txt"}));
}

TEST(Selection, NamesWindowsForbids) {
    for (const char* bad :
         {"a<b", "a>b", "a:b", "a\"b", "a\\b", "a|b", "a?b", "a*b", "a\tb", "dir\x01/x"})
        EXPECT_TRUE(hasNameWindowsForbids(bad)) << bad;
    for (const char* good : {"a b.txt", "nuv-basic/data/", "caf\xE9.png", "x#y%z!.bas"})
        EXPECT_FALSE(hasNameWindowsForbids(good)) << good;
    // Device names, in any letter case, with any extension, as any part.
    for (const char* device : {"CON", "con.txt", "nuv-basic/data/Nul.tar.gz", "PRN", "aux.bas",
                               "COM1", "com9.png", "LPT1.txt", "lpt9", "CON /x.txt", "Con/x"})
        EXPECT_TRUE(hasNameWindowsForbids(device)) << device;
    for (const char* name : {"CONSOLE.txt", "econ.txt", "COM10.txt", "COM0", "LPT", "nul-x.bas",
                             "comma.txt", "nuv-basic/data/auxiliary/"})
        EXPECT_FALSE(hasNameWindowsForbids(name)) << name;
}

TEST(Selection, AppNameFromTheMainProgram) {
    EXPECT_EQ(appNameFromProgram("nuv-basic/source/my game.bas"), "my game");
    EXPECT_EQ(appNameFromProgram("nuv-basic/source/a.bas.bas"), "a");
    EXPECT_EQ(appNameFromProgram("nuv-basic/source/Game.BAS"), "Game.BAS");
}

} // namespace
} // namespace tansy
