#include "device/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tansy {
namespace {

using Files = std::vector<std::string>;

std::string crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// As a newer device prints it: "total" lines, link counts, sizes of folders.
const char* kToyboxListing = R"(/sdcard/:
total 16
drwxrwx--x 4 root sdcard_rw 4096 2024-03-01 10:15 Android
drwxrwx--x 3 root sdcard_rw 4096 2024-03-01 10:15 nuv-basic
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 notes.txt

/sdcard//Android:
total 8
drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 data
-rw-rw---- 1 root sdcard_rw    5 2024-03-01 10:15 obb.txt

/sdcard//Android/data:
total 4
-rw-rw---- 1 root sdcard_rw    5 2024-03-01 10:15 cache.bin

/sdcard//nuv-basic:
total 12
drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 Android
drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 source
lrwxrwxrwx 1 root sdcard_rw    9 2024-03-01 10:15 latest -> source/x

/sdcard//nuv-basic/Android:
total 4
-rw-rw---- 1 root sdcard_rw    3 2024-03-01 10:15 kept.txt

/sdcard//nuv-basic/source:
total 8
-rw-rw---- 1 root sdcard_rw  100 2024-03-01 10:15 my game.bas
-rw-rw---- 1 root sdcard_rw  200 2024-03-01 10:15 tools.bas
)";

TEST(RecursiveListing, CutsTheRootAndroidSubtreeAndKeepsBlanksInNames) {
    const Files expected = {
        "nuv-basic/",
        "nuv-basic/source/",
        "notes.txt",
        "nuv-basic/Android/kept.txt",
        "nuv-basic/source/my game.bas",
        "nuv-basic/source/tools.bas",
    };
    for (const std::string& text : {std::string(kToyboxListing), crlf(kToyboxListing)}) {
        Files files;
        parseRecursiveListing(text, "/sdcard/", files);
        EXPECT_EQ(files, expected);
    }
}

// Read line by line where it is, or from a copy without carriage returns
// when one stands inside a line or the cut's marker inside a line: the same
// entries either way.
TEST(RecursiveListing, ReadInPlaceOrFromACopyAlike) {
    std::string text = std::string("\n\n") + kToyboxListing +
                       "\n/sdcard//Music:\n"
                       "-rw-rw---- 1 root sdcard_rw 1 2024-03-01 10:15 a//b.txt\n"
                       "\n/sdcard//Android/obb:\n"
                       "-rw-rw---- 1 root sdcard_rw 1 2024-03-01 10:15 hidden.txt\n";
    Files inPlace, crlfInPlace, strayReturn, markerInside;
    parseRecursiveListing(text, "/sdcard/", inPlace);
    parseRecursiveListing(crlf(text), "/sdcard/", crlfInPlace);
    std::string stray = crlf(text);
    stray.replace(stray.find("total 16\r\n"), 10, "total 16\r\r\n");
    parseRecursiveListing(stray, "/sdcard/", strayReturn);
    std::string inside = text;
    inside.replace(inside.find("total 16\n"), 9, "total 16 /sdcard//Android x\n");
    parseRecursiveListing(inside, "/sdcard/", markerInside);

    EXPECT_EQ(inPlace.size(), 7u);
    EXPECT_NE(std::find(inPlace.begin(), inPlace.end(), "Music/a/b.txt"), inPlace.end());
    EXPECT_EQ(std::find(inPlace.begin(), inPlace.end(), "Android/obb/hidden.txt"), inPlace.end());
    EXPECT_EQ(crlfInPlace, inPlace);
    EXPECT_EQ(strayReturn, inPlace);
    // From the marker inside "total" up to the next blank line, twice more
    // for the Android blocks right after: the rest of "total" then runs into
    // the "nuv-basic" header, whose folders fall to the root.
    EXPECT_EQ(markerInside,
              (Files{"source/", "nuv-basic/Android/kept.txt", "nuv-basic/source/my game.bas",
                     "nuv-basic/source/tools.bas", "Music/a/b.txt"}));
}

TEST(RecursiveListing, ReadsTheOlderLongFormAndAppendsToWhatIsThere) {
    // Older devices: no link count, no size for folders, no "total" lines.
    const char* text = "\n/mnt/sdcard/:\r\n"
                       "drwxrwxr-x system   sdcard_rw          2012-05-01 09:30 nuv-basic\r\n"
                       "drwxrwxr-x system   sdcard_rw          2012-05-01 09:30 Android\r\n"
                       "\r\n"
                       "/mnt/sdcard//Android:\r\n"
                       "-rwxrwxr-x system   sdcard_rw       42 2012-05-01 09:30 hidden\r\n"
                       "\r\n"
                       "/mnt/sdcard//nuv-basic:\r\n"
                       "drwxrwxr-x system   sdcard_rw          2012-05-01 09:30 data\r\n"
                       "-rwxrwxr-x system   sdcard_rw      512 2012-05-01 09:30 a  b.bas\r\n"
                       "\r\n"
                       "/mnt/sdcard//nuv-basic/data:\r\n"
                       "ls: /mnt/sdcard//nuv-basic/data/x: Permission denied\r\n\r\n\r\n";
    Files files = {"earlier/"};
    parseRecursiveListing(text, "/mnt/sdcard/", files);
    EXPECT_EQ(files, (Files{"earlier/", "nuv-basic/", "nuv-basic/data/", "nuv-basic/a  b.bas"}));
}

TEST(RecursiveListing, ParsesNothingFromEmptyOrHeaderlessText) {
    for (const char* text : {"", "\r\n\r\n", ":\n-rw-rw---- 1 r r 1 2024-03-01 10:15 x\n",
                             "error: no devices/emulators found"}) {
        Files files;
        parseRecursiveListing(text, "/sdcard/", files);
        EXPECT_TRUE(files.empty()) << text;
    }
}

// Whoever answers for the device writes the listing; none of these entries
// may name a place outside the home directory. A name Windows forbids stays
// listed (the selection shows it as not selectable), and is never copyable.
TEST(RecursiveListing, DropsEntriesThatWouldLeaveTheHomeDirectory) {
    const char* text = R"(/sdcard/:
drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 ..
drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 nuv-basic
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 ..\..\evil.bat
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 C:\evil.bat

/sdcard//../../../etc:
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 passwd

/etc:
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 shadow

/sdcard//nuv-basic:
drwxrwx--x 2 root sdcard_rw 4096 2024-03-01 10:15 ..
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 ok.bas
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 x/../../up.bas

/sdcard//nuv-basic/..:
-rw-rw---- 1 root sdcard_rw   12 2024-03-01 10:15 sibling.bas
)";
    Files files;
    parseRecursiveListing(text, "/sdcard/", files);
    EXPECT_EQ(files, (Files{"nuv-basic/", "..\\..\\evil.bat", "C:\\evil.bat", "nuv-basic/ok.bas"}));
    for (const std::string& f : files)
        EXPECT_EQ(isCopyablePath(f), f.find('\\') == std::string::npos) << f;
}

// The name follows the time, so a name may hold colons and look like a
// time itself; a line without a recognisable date and time keeps the older
// rule (after the first blank that follows its last colon).
TEST(RecursiveListing, TheNameFollowsTheTime) {
    struct Case {
        const char* line;
        const char* name; // empty: not listed
    } cases[] = {
        {"-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15 Song: Remix.mp3", "Song: Remix.mp3"},
        {"-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15 10:15 alarm.txt", "10:15 alarm.txt"},
        {"-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15  lead blank.txt", " lead blank.txt"},
        {"-rwxrwxr-x system   sdcard_rw      512 2012-05-01 09:30 a: b: c.txt", "a: b: c.txt"},
        {"-rw-r--r--    1 root     root            12 Mar  1 10:15 Live: 1999.ogg",
         "Live: 1999.ogg"},
        {"-rw-r--r--    1 root     root            12 Dec 24 23:59 x:y", "x:y"},
        {"-rw-rw---- 1 root sdcard_rw 12 1709288100 note: late.txt", "late.txt"},
        {"-rw-rw---- 1 root sdcard_rw 12 2024-03-01 10:15 ", ""},
        {"-rw-rw---- no time at all", ""},
    };
    for (const Case& c : cases) {
        Files files;
        parseRecursiveListing(std::string("/sdcard/:\n") + c.line + "\n", "/sdcard/", files);
        if (*c.name) {
            EXPECT_EQ(files, (Files{c.name})) << c.line;
        } else {
            EXPECT_TRUE(files.empty()) << c.line;
        }
        // The same with CR LF line ends, as older devices print.
        Files crlfFiles;
        parseRecursiveListing(crlf(std::string("/sdcard/:\n") + c.line + "\n"), "/sdcard/",
                              crlfFiles);
        EXPECT_EQ(crlfFiles, files) << c.line;
    }
}

TEST(PlainList, KeepsOrderSkipsRepeatsAndEmptyLinesAndUnsafePaths) {
    Files files;
    parsePlainList("nuv-basic/\nnuv-basic/source/\n\nnuv-basic/source/a b.bas\nnuv-basic/\n"
                   "../outside.bas\n/etc/passwd\nnuv-basic\\..\\x\nD:/x\nnuv-basic/../../y\n"
                   "nuv-basic/data/..a\n",
                   files);
    // A name Windows forbids is an entry like any other; it is not copyable.
    EXPECT_EQ(files, (Files{"nuv-basic/", "nuv-basic/source/", "nuv-basic/source/a b.bas",
                            "nuv-basic\\..\\x", "D:/x", "nuv-basic/data/..a"}));
    EXPECT_FALSE(isCopyablePath("nuv-basic\\..\\x"));
    EXPECT_FALSE(isCopyablePath("D:/x"));
}

TEST(SafeRelativePath, TableOfPaths) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"nuv-basic/source/x.bas", true},
        {"a..b/c", true},
        {"folder/", true},
        {"", false},
        {"/abs", false},
        {"..", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {"a\\b", false},
        {"C:x", false},
        {"a/C:/b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeRelativePath(c.path), c.safe) << c.path;
}

// Below the storage root on the device: names with any character, but no
// way up or out.
TEST(DeviceRelativePath, TableOfPaths) {
    struct Case {
        const char* path;
        bool below;
    } cases[] = {
        {"nuv-basic/source/x.bas", true}, {"a\\..\\b", true}, {"C:x", true},
        {"Song: Remix.mp3", true},        {"folder/", true},      {"", false},
        {"/abs", false},                  {"..", false},          {"../x", false},
        {"a/../b", false},                {"a/..", false},        {"a/...", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDeviceRelativePath(c.path), c.below) << c.path;
}

} // namespace
} // namespace tansy
