#include "language/language.h"

#include "language/builtin_language.h"
#include "platform/files.h"
#include "config/install_layout.h"
#include "app/startup_core.h"
#include "language/xml_scan.h"
#include "app_temp_folder.h"
#include "ui/button_captions.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

using testing::AppTempFolder;

const char kSample[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<language code=\"EN\" name=\"English\">\n"
                       "<buttons><button id=\"cancel\">&Cancel</button>"
                       "<button id=\"retry\">&Retry</button>"
                       "<button id=\"continue\">C&ontinue</button>"
                       "<button id=\"yes\">&Yes</button><button id=\"no\">&No</button>"
                       "<button id=\"abort\">&Abort</button><button id=\"ignore\">&Ignore</button>"
                       "<button id=\"ok\">&OK</button></buttons>\n"
                       "<screen id=\"1\"><label id=\"1\">Welcome to</label>"
                       "<label id=\"4\">no folder selected</label>"
                       "<label id=\"6\">Next</label></screen>\n"
                       "<screen id=\"12\"><label id=\"1\">wrong screen</label></screen>\n"
                       "<screen id=\"2\"><label id=\"6\">six</label><label id=\"7\">seven</label>"
                       "<label id=\"8\">eight</label></screen>\n"
                       "</language>\n";

TEST(LanguageCodes, MenuNumbersFollowThePairs) {
    std::string codes = languageCodeList("XY");
    EXPECT_EQ(codes, "ENFRDENLPTROXY");
    struct Case {
        const char* code;
        int number;
    } cases[] = {{"EN", 1}, {"FR", 2}, {"DE", 3}, {"NL", 4}, {"PT", 5}, {"RO", 6}, {"XY", 7},
                 {"fr", 0}, {"XX", 0}, {"", 0},   {"E", 0},  {"NF", 0}, {"RD", 0}, {"ENF", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(languageMenuNumber(codes, c.code), c.number) << c.code;
        if (c.number) {
            EXPECT_EQ(languageCodeOfItem(codes, c.number), c.code);
        }
    }
    EXPECT_EQ(languageCodeOfItem(codes, 0), "");
    EXPECT_EQ(languageCodeOfItem(codes, 8), "");
    EXPECT_EQ(languageCodeOfItem(languageCodeList(""), 7), "");
    // A one-letter test code never forms a pair.
    EXPECT_EQ(languageCodeOfItem(languageCodeList("Z"), 7), "");
    EXPECT_TRUE(isBuiltInLanguage("RO"));
    EXPECT_FALSE(isBuiltInLanguage("XY"));
}

TEST(LanguageCodes, ChoosingFromTheMenu) {
    struct Case {
        const char* testCode;
        const char* current;
        int chosen;
        bool changed;
        int uncheck;
        const char* newCode;
    } cases[] = {
        {"", "EN", 2, true, 1, "FR"},
        {"", "FR", 2, false, 0, ""}, // the checked language again: nothing
        {"", "FR", 0, false, 0, ""}, // menu dismissed
        {"", "FR", 7, false, 0, ""}, // no item 7 without a test file
        {"XY", "RO", 7, true, 6, "XY"},
        {"XY", "XY", 1, true, 7, "EN"},
        // A test file carrying a built-in code: item 7 switches to that code.
        {"FR", "FR", 7, true, 2, "FR"},
    };
    for (const Case& c : cases) {
        LanguageChange ch = decideLanguageChange(languageCodeList(c.testCode), c.current, c.chosen);
        EXPECT_EQ(ch.changed, c.changed) << c.current << c.chosen;
        if (!c.changed) continue;
        EXPECT_EQ(ch.uncheckItem, c.uncheck) << c.current << c.chosen;
        EXPECT_EQ(ch.checkItem, c.chosen);
        EXPECT_EQ(ch.newCode, c.newCode);
    }
}

TEST(LanguageLookup, ScreensLabelsAndButtons) {
    EXPECT_EQ(labelTextIn(screenTextIn(kSample, 1), 1), "Welcome to");
    EXPECT_EQ(labelTextIn(screenTextIn(kSample, 1), 6), "Next");
    EXPECT_EQ(labelTextIn(screenTextIn(kSample, 1), 2), "");
    EXPECT_EQ(labelTextIn(screenTextIn(kSample, 12), 1), "wrong screen");
    EXPECT_EQ(screenTextIn(kSample, 9), "");

    LanguagePack& pack = languagePack();
    pack.languageText = kSample;
    loadScreenText(2);
    EXPECT_EQ(labelText(7), "seven");
    loadScreenText(5);
    EXPECT_EQ(labelText(7), "");

    auto captions = readButtonCaptions(kSample);
    const char* expected[] = {"&Cancel", "&Retry", "C&ontinue", "&Yes",
                              "&No",     "&Abort", "&Ignore",   "&OK"};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(captions[i], expected[i]) << i;
    for (const std::string& c : readButtonCaptions("<language/>"))
        EXPECT_EQ(c, "");
    pack = LanguagePack();
}

TEST(LanguageTestFile, ReadWholeAndConverted) {
    AppTempFolder tmp;
    EXPECT_FALSE(readTestLanguage(tmp.folder()).present);

    ASSERT_TRUE(files::writeWholeFile(tmp.folder() + "lng_test.xml",
                               "<language code='ESP' name='Espa\xC3\xB1ol'><screen id=\"1\">"
                               "<label id=\"6\">Siguiente</label></screen></language>"));
    TestLanguage t = readTestLanguage(tmp.folder());
    EXPECT_TRUE(t.present);
    EXPECT_EQ(t.code, "ES");
    EXPECT_EQ(t.menuCaption, "Espa\xF1ol (dev)");
    EXPECT_EQ(labelTextIn(screenTextIn(t.text, 1), 6), "Siguiente");
}

class StartupLanguage : public ::testing::Test {
  protected:
    void SetUp() override {
        setBuiltInLanguageFolder(TANSY_SOURCE_DIR "/resources/lang");
        installLayout().installFolder = tmp.folder();
    }
    void TearDown() override {
        setBuiltInLanguageFolder("");
        installLayout() = InstallLayout();
        languagePack() = LanguagePack();
    }
    AppTempFolder tmp;
};

TEST_F(StartupLanguage, KnownUnknownAndTestCodes) {
    const std::string testFile = "<language code=\"XY\" name=\"Test\">"
                                 "<buttons><button id=\"ok\">&Kay</button></buttons></language>";
    struct Case {
        const char* settingsCode;
        bool withTestFile;
        int checked;
        const char* activeCode;
        const char* okCaption;
    } cases[] = {
        {"FR", false, 2, "FR", nullptr},
        {"XX", false, 1, "EN", nullptr},
        {"fr", false, 1, "EN", nullptr},
        {"", false, 1, "EN", nullptr},
        {"XY", false, 1, "EN", nullptr}, // test code without the file
        {"XY", true, 7, "XY", "&Kay"},
        {"RO", true, 6, "RO", nullptr}, // a built-in code wins over the read test file
    };
    for (const Case& c : cases) {
        LanguagePack& pack = languagePack();
        pack = LanguagePack();
        if (c.withTestFile) {
            pack.languageText = testFile;
            pack.testLanguageCode = "XY";
        }
        Settings s;
        s.languageCode = c.settingsCode;
        EXPECT_EQ(settleStartupLanguage(s, pack), c.checked) << c.settingsCode;
        EXPECT_EQ(s.languageCode, c.activeCode) << c.settingsCode;
        EXPECT_EQ(xmlAttribute(pack.languageText, "code"), c.activeCode) << c.settingsCode;
        if (c.okCaption) {
            EXPECT_EQ(buttonCaptions().ok, c.okCaption);
        }
    }
}

TEST_F(StartupLanguage, LoadLanguageRereadsTheTestFile) {
    const std::string file = tmp.folder() + "lng_test.xml";
    ASSERT_TRUE(files::writeWholeFile(file, "<language code=\"XY\"><buttons><button id=\"no\">N&ay"
                                     "</button></buttons></language>"));
    loadLanguage("XY");
    EXPECT_EQ(buttonCaptions().no, "N&ay");
    loadLanguage("DE");
    EXPECT_EQ(xmlAttribute(languagePack().languageText, "code"), "DE");
    // The file removed since the start: every text is empty.
    std::remove(file.c_str());
    loadLanguage("XY");
    EXPECT_EQ(languagePack().languageText, "");
    EXPECT_EQ(buttonCaptions().no, "");
}

TEST_F(StartupLanguage, FirstStartWritesTheBaseApkRecordOnce) {
    installLayout().iniPath = tmp.folder() + "TansyAPK.ini";
    Settings s;
    applyStartSettings(s, "0123456789ABCDEF0123456789ABCDEF", "C:\\Tansy\\");
    EXPECT_EQ(s.nuvVersion, "v01.88.01");
    Settings loaded = loadSettings(installLayout().iniPath);
    EXPECT_EQ(loaded.nuvVersion, "v01.88.01");
    EXPECT_EQ(loaded.nuvChecksum, "0123456789ABCDEF0123456789ABCDEF");

    // Later starts keep a recorded base APK and only refresh the folder.
    loaded.nuvVersion = "v01.89";
    loaded.nuvChecksum = "FEDC";
    applyStartSettings(loaded, "0123456789ABCDEF0123456789ABCDEF", "D:\\Moved\\");
    std::string text;
    ASSERT_TRUE(files::readWholeFile(installLayout().iniPath, text));
    EXPECT_EQ(text, "[Config]\r\nnuv_version=v01.88.01\r\n"
                    "nuv_checksum=0123456789ABCDEF0123456789ABCDEF\r\n"
                    "nuvta_folder=D:\\Moved\\\r\n");
    EXPECT_EQ(loaded.nuvVersion, "v01.89");
}

} // namespace
} // namespace tansy
