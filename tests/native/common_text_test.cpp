#include "common/md5.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace tansy {
namespace {

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlap) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"APK built: APK", "APK", "3DMaze.apk", "3DMaze.apk built: 3DMaze.apk"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"a\rb\r", "\r", "\r\n", "a\r\nb\r\n"},
        {"Case case", "case", "X", "Case X"},
        {"", "a", "b", ""},
        {"xyz", "y", "", "xz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceAll(c.text, c.find, c.replacement), c.expected) << c.text;
}

TEST(AnsiCase, FoldsAsciiAndWesternLetters) {
    EXPECT_EQ(ansiLower("LABEL ID=\"1\""), "label id=\"1\"");
    EXPECT_EQ(ansiUpper("caf\xe9 \xff"), "CAF\xc9 \x9f");
    EXPECT_EQ(ansiLower("\xd7\xc0"), "\xd7\xe0"); // the multiplication sign has no case
    EXPECT_EQ(ansiUpper("[eo\xa7]"), "[EO\xa7]");
}

TEST(TrimBlanks, RemovesSpacesAtBothEnds) {
    EXPECT_EQ(trimBlanks("  EN  "), "EN");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimBlanks("a b"), "a b");
}

// The test suite of RFC 1321, appendix A.5.
TEST(Md5Hex, MatchesTheRfcSuite) {
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) EXPECT_EQ(md5Hex(c.text), c.digest) << c.text;
}

TEST(Md5Hex, DigestsAFileAndRefusesAMissingOne) {
    std::string path = ::testing::TempDir() + "md5_fixture.bin";
    {
        std::ofstream out(path, std::ios::binary);
        std::string big(100000, '\0');
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
        out << big;
    }
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    EXPECT_EQ(md5HexOfFile(path), md5Hex(big));
    std::remove(path.c_str());
    EXPECT_EQ(md5HexOfFile(path), "");
}

} // namespace
} // namespace tansy
