/*
 * Checks readMeScreen, which maps a connection kind to a screen number, with kind 0 sharing kind
 * 3's, and readMeMarkup, which turns a help text into the read-me markup.
 */
#include "screens/readme_text.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(ReadMeText, EachConnectionKindHasItsBlock) {
    EXPECT_EQ(readMeScreen(1), 201);
    EXPECT_EQ(readMeScreen(2), 211);
    EXPECT_EQ(readMeScreen(3), 221);
    EXPECT_EQ(readMeScreen(0), 221);
}

// XXX becomes the home directory with a single separator before src, each CRLF becomes [eol], and
// only kind 2 gets the store label and link appended.
TEST(ReadMeText, HomeDirectoryAndLineBreaksAreFilledIn) {
    struct Case {
        int kind;
        const char* help;
        const char* expected;
    };
    const Case cases[] = {
        {1, "in XXX\\src\r\nand XXX\\data",
         "[font:l,8][black]in C:\\Apps\\src[eol]and C:\\Apps\\data"},
        {3, "no home here", "[font:l,8][black]no home here"},
        {2, "Start it.",
         "[font:l,8][black]Start it.[eol][eop]Get it at:[eol]https://store.example.com/x[eop]"
         "[eol]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            readMeMarkup(c.kind, c.help, "Get it at:", "https://store.example.com/x", "C:\\Apps\\"),
            c.expected)
            << c.kind;
    }
}

} // namespace
} // namespace tansy
