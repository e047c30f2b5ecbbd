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
