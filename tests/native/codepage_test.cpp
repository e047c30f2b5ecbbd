#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(CodePage, Utf8AndAnsiRoundTrip) {
    struct Case {
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {"Caf\xc3\xa9 \xc3\x9cn\xc3\xaf" "code", "Caf\xe9 \xdcn\xef" "code"},
        {"\xe2\x82\xac 5", "\x80 5"},          // the euro sign lives at 0x80
        {"Fran\xc3\xa7" "ais", "Fran\xe7" "ais"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
        EXPECT_EQ(ansiToUtf8(c.ansi), c.utf8) << c.utf8;
    }
}

TEST(CodePage, UnrepresentableAndBrokenInputBecomesQuestionMarks) {
    EXPECT_EQ(utf8ToAnsi("\xe4\xb8\xad!"), "?!");   // a CJK character
    EXPECT_EQ(utf8ToAnsi("a\xc3"), "a?");           // truncated sequence
    EXPECT_EQ(utf8ToAnsi("\x80x"), "?x");           // stray continuation byte
}

TEST(CodePage, OemTextBecomesAnsi) {
    EXPECT_EQ(oemToAnsi("Fehler: \x81" "berpr\x81" "fen"), "Fehler: \xfc" "berpr\xfc" "fen");
    EXPECT_EQ(ansiToUtf16("\xe9"), u"\u00e9");
    EXPECT_EQ(utf16ToAnsi(u"\u00e9\u4e2d"), "\xe9?");
}

// Batch files are read in the OEM page: an accented letter must keep its
// meaning there, and one the page lacks must be refused, never replaced.
TEST(CodePage, AnsiTextForTheConsole) {
    struct Case {
        const char* ansi;
        bool carried;
        const char* oem;
    } cases[] = {
        {"C:\\Users\\D\351sir\351e\\APKs\\", true, "C:\\Users\\D\202sir\202e\\APKs\\"},
        {"M\374ller \307a", true, "M\201ller \200a"},
        {"plain & simple", true, "plain & simple"},
        {"", true, ""},
        {"Jo\xe3o", false, ""}, // no a with tilde in page 437
        {"5 \x80", false, ""},  // nor the euro sign
    };
    for (const Case& c : cases) {
        std::string oem = "left over";
        EXPECT_EQ(ansiToOem(c.ansi, oem), c.carried) << c.ansi;
        EXPECT_EQ(oem, c.oem) << c.ansi;
        if (c.carried) {
            EXPECT_EQ(oemToAnsi(oem), c.ansi);
        }
    }
}

} // namespace
} // namespace tansy
