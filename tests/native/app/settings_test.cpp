#include "config/settings.h"

#include "platform/files.h"
#include "config/ini_file.h"
#include "config/install_layout.h"
#include "app_temp_folder.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

using testing::AppTempFolder;

TEST(SettingsFile, ReadsTheFiveKeys) {
    Settings s = parseSettings("[Config]\r\n"
                               "nuv_version=v01.88.01\r\n"
                               "nuv_checksum=0123456789ABCDEF0123456789ABCDEF\r\n"
                               "nuvta_folder=C:\\Program Files\\TansyAPK\\\r\n"
                               "language_code=FR\r\n"
                               "apk_folder=C:\\Users\\me\\APKs\\\r\n"
                               "font_size=-1\r\n");
    EXPECT_EQ(s.languageCode, "FR");
    EXPECT_EQ(s.fontSizeOffset, -1);
    EXPECT_EQ(s.homeDirectory, "C:\\Users\\me\\APKs\\");
    EXPECT_EQ(s.nuvVersion, "v01.88.01");
    EXPECT_EQ(s.nuvChecksum, "0123456789ABCDEF0123456789ABCDEF");
}

TEST(SettingsFile, MissingFileSectionOrKeysGiveDefaults) {
    for (const char* text :
         {"", "garbage\n\x01\x02", "[Other]\nlanguage_code=FR\n", "[Config]\n"}) {
        Settings s = parseSettings(text);
        EXPECT_EQ(s.languageCode, "EN") << text;
        EXPECT_EQ(s.fontSizeOffset, 0) << text;
        EXPECT_EQ(s.homeDirectory, "") << text;
        EXPECT_EQ(s.nuvVersion, "") << text;
        EXPECT_EQ(s.nuvChecksum, "") << text;
    }
    AppTempFolder tmp;
    Settings s = loadSettings(tmp.folder() + "missing.ini");
    EXPECT_EQ(s.languageCode, "EN");
    // A folder where the file should be cannot be read either.
    EXPECT_EQ(loadSettings(tmp.folder()).languageCode, "EN");
}

TEST(SettingsFile, ValuesAreTrimmedCutAndMatchedWithoutCase) {
    struct Case {
        std::string line;
        std::string Settings::*field;
        std::string expected;
    } cases[] = {
        {"language_code=  FR  ", &Settings::languageCode, "FR"},
        {"language_code=French", &Settings::languageCode, "Fr"},
        {"language_code=fr", &Settings::languageCode, "fr"}, // judged later, not here
        {"language_code=", &Settings::languageCode, ""},
        {"LANGUAGE_CODE=DE", &Settings::languageCode, "DE"},
        {"  apk_folder = C:\\A B\\  ", &Settings::homeDirectory, "C:\\A B\\"},
        {"nuv_version=\tv1\t", &Settings::nuvVersion, "\tv1\t"}, // only blanks are trimmed
        {"nuv_checksum=" + std::string(300, 'A'), &Settings::nuvChecksum, std::string(259, 'A')},
        // The cut comes before the trimming.
        {"apk_folder=" + std::string(258, 'x') + "  y", &Settings::homeDirectory,
         std::string(258, 'x')},
    };
    for (const Case& c : cases) {
        Settings s = parseSettings("[config]\n" + c.line + "\n");
        EXPECT_EQ(s.*c.field, c.expected) << c.line;
    }
}

TEST(SettingsFile, FontSizeIsRoundedAndNeverRangeChecked) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"3", 3},
        {"-1", -1},
        {" 20 ", 20},
        {"2.4", 2},
        {"2.5", 3},
        {"-2.5", -3},
        {"+4", 4},
        {"7px", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".6", 1},
        {"1e3", 1},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseRoundedNumber(c.text), c.expected) << c.text;
        EXPECT_EQ(parseSettings(std::string("[Config]\nfont_size=") + c.text).fontSizeOffset,
                  c.expected)
            << c.text;
    }
}

TEST(IniWriter, SetsKeysInPlaceAppendsNewOnesAndKeepsTheRest) {
    struct Case {
        const char* before;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"", "nuv_version", "v01.88.01", "[Config]\r\nnuv_version=v01.88.01\r\n"},
        {"[Config]\r\na=1\r\nb=2\r\n", "A", "9", "[Config]\r\na=9\r\nb=2\r\n"},
        {"[Config]\r\na=1\r\n\r\n[Other]\r\nc=3\r\n", "font_size", "-1",
         "[Config]\r\na=1\r\nfont_size=-1\r\n\r\n[Other]\r\nc=3\r\n"},
        {"[Other]\nc=3\n", "k", "v", "[Other]\r\nc=3\r\n[Config]\r\nk=v\r\n"},
        {"; note\n[Config]\nk = old\n", "k", "new", "; note\r\n[Config]\r\nk =new\r\n"},
        {"[Config]\r\n", "k", "", "[Config]\r\nk=\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setIniValue(c.before, "Config", c.key, c.value), c.after) << c.before;
    }
}

TEST(IniWriter, WriteSettingGoesToTheFileAtOnce) {
    AppTempFolder tmp;
    installLayout().iniPath = tmp.folder() + "TansyAPK.ini";
    writeSetting("language_code", "FR");
    writeSetting("font_size", -1);
    writeSetting("font_size", 0);
    writeSetting("apk_folder", "C:\\APKs\\");
    std::string text;
    ASSERT_TRUE(files::readWholeFile(installLayout().iniPath, text));
    EXPECT_EQ(text, "[Config]\r\nlanguage_code=FR\r\nfont_size=0\r\napk_folder=C:\\APKs\\\r\n");
    Settings s = loadSettings(installLayout().iniPath);
    EXPECT_EQ(s.languageCode, "FR");
    EXPECT_EQ(s.homeDirectory, "C:\\APKs\\");

    // A settings folder that does not exist makes the write fail silently.
    installLayout().iniPath = tmp.folder() + "missing/TansyAPK.ini";
    writeSetting("language_code", "DE");
    EXPECT_FALSE(files::fileExists(installLayout().iniPath));
    installLayout().iniPath.clear();
}

TEST(PositionFile, FormatAndParse) {
    EXPECT_EQ(formatPositionFile({120, -8}), "120\r\n-8\r\n");
    struct Case {
        const char* text;
        int left;
        int top;
    } cases[] = {
        {"120\r\n-8\r\n", 120, -8},
        {" 15\r\n 300\r\n", 15, 300}, // a blank before a non-negative number
        {"  -3000  \n4000", -3000, 4000},
        {"abc\r\n77\r\n", 0, 77},
        {"55\r\n", 55, 0},
        {"", 0, 0},
        {"12px\r\n\r\n", 12, 0},
    };
    for (const Case& c : cases) {
        WindowPosition p = parsePositionFile(c.text);
        EXPECT_EQ(p.left, c.left) << c.text;
        EXPECT_EQ(p.top, c.top) << c.text;
    }
}

} // namespace
} // namespace tansy
