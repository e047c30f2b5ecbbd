#include "screens/about_texts.h"

#include "licence_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tansy {
namespace {

std::string repositoryLicence() {
    std::ifstream in(std::string(TANSY_SOURCE_DIR) + "/LICENSE", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AboutLicence, IsTheRepositoryLicenceInFull) {
    std::string licence = repositoryLicence();
    ASSERT_FALSE(licence.empty());
    EXPECT_EQ(std::string(kLicenceText), licence);
    // Every paragraph of the file is on the page, in order.
    std::string page = aboutLicencePage();
    std::size_t at = 0;
    std::string markup = licenceMarkup(licence);
    for (std::size_t start = 0, end; (end = markup.find("[eol][eop]", start)) != std::string::npos;
         start = end + 10) {
        std::string paragraph = markup.substr(start, end - start);
        std::size_t found = page.find(paragraph, at);
        ASSERT_NE(found, std::string::npos) << paragraph;
        at = found + paragraph.size();
    }
    EXPECT_NE(page.find("MIT License[eol][eop]"), std::string::npos);
    EXPECT_NE(page.find("Copyright (c) 2026 the Tansy APK developers[eol][eop]"), std::string::npos);
}

TEST(AboutLicence, PlainTextBecomesParagraphs) {
    struct Case {
        const char* text;
        const char* markup;
    };
    const Case cases[] = {
        {"Title\n\nOne line\ngoes on\n", "Title[eol][eop]One line goes on[eol][eop]"},
        {"A\r\nB\r\n\r\n\r\nC", "A B[eol][eop]C[eol][eop]"},
        {"\n\n  \nOnly\n", "Only[eol][eop]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(licenceMarkup(c.text), c.markup) << c.text;
}

} // namespace
} // namespace tansy

namespace tansy {
namespace {

// The system page tells whether the start-up checks found Java, and that
// only the apktool route needs it; before they looked it says nothing.
TEST(AboutJavaLine, SaysWhetherJavaWasFound) {
    SystemFacts facts;
    EXPECT_EQ(aboutJavaLine(facts), "");
    facts.javaProbed = true;
    EXPECT_EQ(aboutJavaLine(facts),
              "[h:yellow]Java was not found on this computer. Nothing ordinary needs it: only the "
              "apktool route, for what apkweld does not build itself, asks for it.[/h][eop]");
    facts.javaFound = true;
    facts.javaVersion = "17.0.2";
    EXPECT_EQ(aboutJavaLine(facts), "[h:yellow]Java 17.0.2 was found on this computer, for the "
                                    "apktool route of a build.[/h][eop]");
    const std::string page = aboutChangelogPage(facts);
    EXPECT_LT(page.find("-bit architecture."), page.find("Java 17.0.2 was found"));
}

// The components page names what the installation runs; keytool and the
// tools a build no longer starts are gone, apktool is an optional extra.
TEST(AboutComponents, NameWhatTheInstallationUses) {
    const std::string page = aboutComponentsPage();
    for (const char* tool : {"apkweld", "libgcrypt", "zlib", "adb", "jQuery", "apktool"})
        EXPECT_NE(page.find(tool), std::string::npos) << tool;
    for (const char* tool : {"keytool", "openssl", "signapk", "zipalign", "pemcleave"})
        EXPECT_EQ(page.find(tool), std::string::npos) << tool;
    EXPECT_LT(page.find("Optional"), page.find("apktool"));
}

} // namespace
} // namespace tansy
