// The language, settings and position parsers meet files from outside
// (translators, hand edits, broken disks): arbitrary bytes must never crash
// them (ASan and UBSan watch), and their answers keep their invariants.
#include "config/ini_file.h"
#include "config/settings.h"
#include "language/xml_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tansy {
namespace {

// Mostly the characters that matter to the scanners, some arbitrary bytes.
std::string randomText(std::mt19937& rng) {
    static const char kAlphabet[] = "<>/=\"' labelidscreencode1\r\n[]Config_";
    std::uniform_int_distribution<int> length(0, 80), pick(0, sizeof kAlphabet - 2), byte(0, 255),
        coin(0, 9);
    std::string s;
    for (int n = length(rng); n > 0; --n) {
        s += coin(rng) == 0 ? static_cast<char>(byte(rng)) : kAlphabet[pick(rng)];
    }
    return s;
}

TEST(AppParsersFuzz, ArbitraryInputKeepsTheInvariants) {
    std::mt19937 rng(20160727);
    for (int i = 0; i < 20000; ++i) {
        std::string text = randomText(rng);
        std::string element = xmlElementText(text, "label id=\"1\"");
        EXPECT_NE(text.find(element), std::string::npos);
        std::string value = xmlAttribute(text, "code");
        EXPECT_NE(text.find(value), std::string::npos);

        Settings s = parseSettings(text);
        EXPECT_LE(s.languageCode.size(), 2u);
        EXPECT_LE(s.homeDirectory.size(), 259u);
        parsePositionFile(text);

        // Writing a key into any text makes it readable back as written.
        std::string written = setIniValue(text, "Config", "language_code", "FR");
        EXPECT_EQ(parseSettings(written).languageCode, "FR") << text;
    }
}

} // namespace
} // namespace tansy
