#include "config/install_layout.h"
#include "net/update_info.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(UpdateDescriptor, ReadsFieldsAndStatus) {
    struct Case {
        const char* name;
        const char* text;
        DescriptorStatus status;
        const char* version;
        bool mandatory;
        long long size;
        const char* digest;
    } cases[] = {
        {"optional", "v2017-01-02;0;2000;0CC175B9C0F1B6A831C399E269772661",
         DescriptorStatus::Usable, "v2017-01-02", false, 2000, "0CC175B9C0F1B6A831C399E269772661"},
        {"mandatory", "v2017-01-02;1;12;AB", DescriptorStatus::Usable, "v2017-01-02", true, 12,
         "AB"},
        {"line break ends the line", "v2017-01-02;1;12;AB\r\nnext", DescriptorStatus::Usable,
         "v2017-01-02", true, 12, "AB"},
        {"truncated", "v2017-01-02;1", DescriptorStatus::Usable, "v2017-01-02", true, 0, ""},
        {"only a version", "v2017", DescriptorStatus::Usable, "v2017", false, 0, ""},
        {"size not a number", "v2;0;big;AB", DescriptorStatus::Usable, "v2", false, 0, "AB"},
        {"mandatory only when exactly 1", "v2;1 ;5;AB", DescriptorStatus::Usable, "v2", false, 5,
         "AB"},
        {"html error page", "<html><body>404</body></html>", DescriptorStatus::HtmlPage, "", false,
         0, ""},
        {"empty", "", DescriptorStatus::Empty, "", false, 0, ""},
    };
    for (const Case& c : cases) {
        DescriptorReading r = readUpdateDescriptor(c.text);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.info.newestVersion, c.version) << c.name;
        EXPECT_EQ(r.info.mandatory, c.mandatory) << c.name;
        EXPECT_EQ(r.info.updaterSize, c.size) << c.name;
        EXPECT_EQ(r.info.updaterDigest, c.digest) << c.name;
    }
}

TEST(UpdateDescriptor, VersionsCompareCharacterByCharacter) {
    EXPECT_TRUE(isLaterVersion("v2016-07-28", "v2016-07-27"));
    EXPECT_TRUE(isLaterVersion("v2017-01-01", "v2016-12-31"));
    EXPECT_FALSE(isLaterVersion("v2016-07-27", "v2016-07-27"));
    EXPECT_FALSE(isLaterVersion("v2016-07-2", "v2016-07-27"));
    EXPECT_TRUE(isLaterVersion("v01.89", "v01.88.01"));
    EXPECT_TRUE(isLaterVersion("v2.0", "v01.88.01"));
    EXPECT_TRUE(isLaterVersion("\xe9", "z")); // bytes above 127 sort after ASCII
    EXPECT_FALSE(isLaterVersion("", "v"));
}

TEST(UpdateDescriptor, OfferFollowsVersionAndTestMode) {
    DescriptorReading later = readUpdateDescriptor("v2017-01-01;0;1;X");
    DescriptorReading same = readUpdateDescriptor("v2016-07-27;0;1;X");
    DescriptorReading html = readUpdateDescriptor("<html>");
    DescriptorReading none = readUpdateDescriptor("");
    EXPECT_TRUE(updateOffered(later, kProgramVersion, false));
    EXPECT_FALSE(updateOffered(same, kProgramVersion, false));
    EXPECT_TRUE(updateOffered(same, kProgramVersion, true));
    EXPECT_FALSE(updateOffered(html, kProgramVersion, true));
    EXPECT_FALSE(updateOffered(none, kProgramVersion, true));
}

TEST(UpdateDescriptor, TestSwitchIsExactButCaseBlind) {
    EXPECT_TRUE(isTestUpdateSwitch("-testupdate"));
    EXPECT_TRUE(isTestUpdateSwitch("-TestUpdate"));
    EXPECT_FALSE(isTestUpdateSwitch("-testupdate "));
    EXPECT_FALSE(isTestUpdateSwitch("/testupdate"));
    EXPECT_FALSE(isTestUpdateSwitch(""));
}

} // namespace
} // namespace tansy

#include "net/startup_checks.h"

namespace tansy {
namespace {

TEST(ProgramArguments, FollowTheProgramName) {
    EXPECT_EQ(programArguments("\"C:\\Program Files\\Tansy\\TansyAPK.exe\" -testupdate"),
              "-testupdate");
    EXPECT_EQ(programArguments("TansyAPK.exe   -TestUpdate"), "-TestUpdate");
    EXPECT_EQ(programArguments("TansyAPK.exe"), "");
    EXPECT_EQ(programArguments("\"C:\\a b\\T.exe\""), "");
    EXPECT_EQ(programArguments("T.exe -testupdate "), "-testupdate ");
    EXPECT_EQ(programArguments(""), "");
}

} // namespace
} // namespace tansy
