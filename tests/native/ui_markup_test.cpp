#include "ui/markup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/text.h"

namespace tansy {
namespace {

// The document head with the sixteen standard colours, written out by hand.
const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033\r\n"
                          "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}\r\n"
                          "{\\f1\\fnil\\fcharset0 Times New Roman;}\r\n"
                          "{\\f2\\fmodern\\fprq1\\fcharset0 Andale Mono;}\r\n"
                          "{\\f3\\fmodern\\fprq1\\fcharset0 Lucida CONSOLE;}\r\n"
                          "{\\f4\\froman\\fprq2\\fcharset0 Georgia;}\r\n"
                          "{\\f5\\fnil\\fcharset0 Open Sans;}}\r\n"
                          "{\\colortbl \r\n"
                          ";\\red128\\green0\\blue0\r\n"
                          ";\\red0\\green128\\blue0\r\n"
                          ";\\red128\\green128\\blue0\r\n"
                          ";\\red0\\green0\\blue128\r\n"
                          ";\\red128\\green0\\blue128\r\n"
                          ";\\red0\\green128\\blue128\r\n"
                          ";\\red128\\green128\\blue128\r\n"
                          ";\\red192\\green192\\blue192\r\n"
                          ";\\red255\\green0\\blue0\r\n"
                          ";\\red0\\green255\\blue0\r\n"
                          ";\\red255\\green255\\blue0\r\n"
                          ";\\red0\\green0\\blue255\r\n"
                          ";\\red255\\green0\\blue255\r\n"
                          ";\\red0\\green255\\blue255\r\n"
                          ";\\red255\\green255\\blue255;}\r\n"
                          "\\cf1\\f0\\fs11 \r\n";

std::string body(const std::string& converted) {
    return converted.substr(0, kHead.size()) == kHead ? converted.substr(kHead.size())
                                                      : "<head differs>" + converted;
}

TEST(MarkupToRtf, EmptyMarkupIsHeadAndClosingBrace) {
    MarkupColourTable standard;
    EXPECT_EQ(markupToRtf("", standard, 1252), kHead + "} ");
}

// The head names the text's code page and gives every font that page's
// character set; nothing else of the document changes.
TEST(MarkupToRtf, HeadCarriesTheCodePageAndItsCharacterSet) {
    MarkupColourTable standard;
    // "Selectaţi fişierele" in code page 1250, as a Romanian system holds it.
    const std::string romanian = "[b]Selecta\xFEi fi\xBAierele[/b]";
    std::string expectedHead =
        replaceAll(replaceAll(kHead, "ansicpg1252", "ansicpg1250"), "fcharset0 ", "fcharset238 ");
    std::string doc = markupToRtf(romanian, standard, 1250);
    EXPECT_EQ(doc.substr(0, expectedHead.size()), expectedHead);
    EXPECT_EQ(doc.substr(expectedHead.size()), "\\b Selecta\xFEi fi\xBAierele\\b0 } ");

    // Without a page given, the process's own: 1252 in the native build. (The
    // colour table is the process's, which other cases add to.)
    std::string fontsEnd = "{\\colortbl";
    std::string own = markupToRtf("x");
    EXPECT_EQ(own.substr(0, own.find(fontsEnd)), kHead.substr(0, kHead.find(fontsEnd)));
}

TEST(MarkupToRtf, CharacterSetOfEachCodePage) {
    struct Row {
        unsigned codePage;
        int charset;
    } rows[] = {
        {1252, 0},
        {1250, 238},
        {1251, 204},
        {1253, 161},
        {1254, 162},
        {1257, 186},
        {874, 222},
        {932, 128},
        {936, 134},
        {949, 129},
        {950, 136},
        // Pages without a set of their own take the system's default.
        {437, 1},
        {65001, 1},
        {0, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(rtfCharset(row.codePage), row.charset) << row.codePage;
}

TEST(MarkupToRtf, ColourTableHoldsFifteenEntriesWithoutBlack) {
    MarkupColourTable standard;
    ASSERT_EQ(standard.size(), 16u);
    std::string doc = markupToRtf("", standard, 1252);
    std::size_t start = doc.find("{\\colortbl \r\n") + 13;
    std::size_t end = doc.find(";}\r\n", start);
    std::string table = doc.substr(start, end - start);
    EXPECT_EQ(std::count(table.begin(), table.end(), ';'), 15);
    EXPECT_EQ(table.find(";\\red0\\green0\\blue0"), std::string::npos);
    EXPECT_NE(doc.find(";\\red255\\green255\\blue255;}\r\n"), std::string::npos);
}

struct Case {
    const char* markup;
    const char* expected; // the document after the head
};

class MarkupCases : public ::testing::TestWithParam<Case> {};

TEST_P(MarkupCases, ConvertsToExactDocument) {
    MarkupColourTable standard;
    EXPECT_EQ(body(markupToRtf(GetParam().markup, standard, 1252)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, MarkupCases,
    ::testing::Values(
        // Backslashes are doubled; braces and high characters pass as they are.
        Case{"C:\\Temp", "C:\\\\Temp} "}, Case{"{x} \xE9t\xE9", "{x} \xE9t\xE9} "},
        // Font tags: the letter picks the face, the size doubles; outside 7..72 they go.
        Case{"[font:l,14]a", "\\f3 \\fs28 a} "}, Case{"[font:x,72]a", "\\f1 \\fs144 a} "},
        Case{"[font:l,6]a", "a} "}, Case{"[font:l,73]a", "a} "},
        Case{"[font:l,7]", "\\f3 \\fs14 } "}, Case{"[font:l,big]a", "a} "},
        Case{"[font:t]a", "a} "},
        Case{"[font:c,10][font:T,10][font:a,10][font:G,10][font:o,10]",
             "\\f0 \\fs20 \\f1 \\fs20 \\f2 \\fs20 \\f4 \\fs20 \\f5 \\fs20 } "},
        Case{"[font:l,9.6]", "\\f3 \\fs20 } "},
        Case{"[FONT:L,10][font:l,10]", "\\f3 \\fs20 \\f3 \\fs20 } "},
        // Colour tags in any letter case.
        Case{"[Red]text[/b]", "\\cf9 text\\b0 "
                              "} "},
        Case{"[black][MAROON][aqua]", "\\cf0 \\cf1 \\cf14 } "},
        // Highlights: the digits run straight into the text.
        Case{"[h:Yellow]Run[/h]", "{\\highlight11Run}} "},
        Case{"[H:AQUA]x[/H]", "{\\highlight14x}} "}, Case{"[h:nocolour]x[/h]", "x}} "},
        // Paragraph tags.
        Case{"[EOP]", "\\par } "}, Case{"[eop]", "\\par } "}, Case{"[eO\xA7]", "\\par } "},
        Case{"[c][r][l][j][eol][np]", "\\pard\\qc \\pard\\qr \\pard \\pard\\qj \\line \\page } "},
        Case{"[b]B[/b][i]I[/I][U]U[/u]", "\\b B\\b0 \\i I\\i0 \\ul U\\ul0 } "},
        Case{"[*] fixed", "\x07  fixed} "},
        // Bracket words that are no tag stay.
        Case{"[x] [font] [h] [eo]", "[x] [font] [h] [eo]} "},
        // An unclosed font or highlight tag stays as text (and the conversion ends).
        Case{"[font:l,10 and more", "[font:l,10 and more} "},
        Case{"[b]x[h:yellow", "\\b x[h:yellow} "},
        Case{"[h:red]a[/h][font:l,10", "{\\highlight9a}[font:l,10} "}));

TEST(MarkupToRtf, EachLetterCaseOfATagConverts) {
    MarkupColourTable standard;
    EXPECT_EQ(body(markupToRtf("[b]1[B]2[b]3", standard, 1252)), "\\b 1\\b 2\\b 3} ");
    // Upper-casing follows the ANSI rules, so accented letters match too.
    standard.add("\xE9t\xE9", 1, 2, 3);
    EXPECT_NE(markupToRtf("[\xC9T\xC9]", standard, 1252).find("\\cf16 } "), std::string::npos);
}

TEST(MarkupColourTable, CustomColoursAppendAndLowestIndexWins) {
    MarkupColourTable table;
    table.add("titleBlue", 80, 80, 120);
    table.add("TITLEBLUE", 1, 2, 3);
    ASSERT_EQ(table.size(), 18u);
    EXPECT_EQ(table.entry(16), ";\\red80\\green80\\blue120");
    EXPECT_EQ(table.find("titleblue"), 16);
    EXPECT_EQ(table.find("Black"), 0);
    EXPECT_EQ(table.find("nothing"), -1);

    std::string doc = markupToRtf("[titleBlue]t[h:TitleBlue]u[/h]", table, 1252);
    EXPECT_NE(doc.find(";\\red255\\green255\\blue255\r\n"
                       ";\\red80\\green80\\blue120\r\n"
                       ";\\red1\\green2\\blue3;}\r\n"),
              std::string::npos);
    EXPECT_TRUE(doc.size() > 0 && doc.find("\\cf16 t{\\highlight16u}} ") != std::string::npos);
}

TEST(MarkupColourTable, ValuesOutsideTheByteRangeAreClamped) {
    MarkupColourTable table;
    table.add("odd", -5, 300, 7);
    EXPECT_EQ(table.entry(16), ";\\red0\\green255\\blue7");
}

TEST(RegisterMarkupColour, AppendsToTheProcessTableAndEmptyNameOnlyCreatesIt) {
    registerMarkupColour("", 1, 2, 3);
    std::size_t before = markupColours().size();
    ASSERT_GE(before, 16u);
    registerMarkupColour("testOnlyColour", 10, 20, 30);
    MarkupColourTable after = markupColours();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.entry(before), ";\\red10\\green20\\blue30");
    std::string doc = markupToRtf("[testonlycolour]x");
    EXPECT_NE(doc.find("\\cf" + std::to_string(before) + " x} "), std::string::npos);
}

} // namespace
} // namespace tansy
