#include "net/base_apk_version.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(BaseApkVersion, VersionPage) {
    struct Case {
        const char* name;
        const char* page;
        const char* version;
    } cases[] = {
        {"usual",
         "<html><a title=\"v00.01\"></a><div id=\"versions\">\n<ul><li><a href=\"x\" "
         "title=\"v01.90\">v01.90</a></li><li><a title=\"v01.89\"></a></li></ul></div>",
         "v01.90"},
        {"title before the div is ignored", "<a title=\"v9\"><div id=\"versions\"><a title=\"v1\">",
         "v1"},
        {"no versions div", "<html><a title=\"v01.90\"></a></html>", ""},
        {"div in single quotes", "<div id='versions'><a title=\"v01.90\">", ""},
        {"no title", "<div id=\"versions\"><a href=\"v01.90\">", ""},
        {"title without quote", "<div id=\"versions\"><a title=v01.90>", ""},
        {"unterminated", "<div id=\"versions\"><a title=\"v01.90", ""},
        {"path characters", "<div id=\"versions\"><a title=\"../../evil\">", ""},
        {"line break", "<div id=\"versions\"><a title=\"v2\r\napk_folder=C:\\\">", ""},
        {"empty title", "<div id=\"versions\"><a title=\"\">", ""},
        {"empty page", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionFromVersionPage(c.page), c.version) << c.name;
}

TEST(BaseApkVersion, ManifestVersionName) {
    EXPECT_EQ(manifestVersionName("<manifest xmlns:android=\"a\" android:versionCode=\"189\" "
                                  "android:versionName=\"1.89\" package=\"com.rfo.basic\">"),
              "1.89");
    EXPECT_EQ(manifestVersionName("android:versionName = \"v2.0\""), "v2.0");
    EXPECT_EQ(manifestVersionName("<manifest android:versionCode=\"1\">"), "");
    EXPECT_EQ(manifestVersionName("android:versionName=\"1.89"), "");
    EXPECT_EQ(manifestVersionName("android:versionName"), "");
}

TEST(BaseApkVersion, Normalisation) {
    struct Case {
        const char* given;
        const char* recorded;
    } cases[] = {
        {"1.88.01", "v01.88.01"}, {"1.89", "v01.89"}, {"v2.0", "v2.0"}, {"V3", "V3"},
        {"10.1", "v10.1"},        {"2", "v2"},        {"", "v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normaliseBaseApkVersion(c.given), c.recorded) << c.given;
}

TEST(BaseApkVersion, DownloadAddress) {
    EXPECT_EQ(baseApkDownloadUrl("https://nuv.example.com", "v01.90"),
              "https://nuv.example.com/artifact/download/nuv-basic/android/v01.90/Basic.apk");
}

std::string zip(size_t middle, std::string comment = "") {
    std::string bytes("PK\x03\x04", 4);
    bytes += std::string(middle, 'x');
    bytes += std::string("PK\x05\x06", 4) + std::string(16, '\0');
    bytes += static_cast<char>(comment.size() & 0xff);
    bytes += static_cast<char>(comment.size() >> 8);
    return bytes + comment;
}

TEST(BaseApkVersion, OnlyWholeArchivesAreTaken) {
    EXPECT_TRUE(looksLikeCompleteApk(zip(100)));
    EXPECT_TRUE(looksLikeCompleteApk(zip(100, "signed")));
    EXPECT_FALSE(looksLikeCompleteApk(zip(100).substr(0, 90))); // cut transfer
    EXPECT_FALSE(
        looksLikeCompleteApk(zip(100).substr(0, zip(100).size() - 1))); // cut in the end record
    EXPECT_FALSE(looksLikeCompleteApk("<html><body>404 Not Found</body></html>"));
    EXPECT_FALSE(looksLikeCompleteApk(""));
    EXPECT_FALSE(looksLikeCompleteApk(std::string("PK\x03\x04", 4)));
    // An end record far before the end belongs to an inner archive, not to this one.
    EXPECT_FALSE(looksLikeCompleteApk(zip(10) + std::string(70000, 'y')));
}

} // namespace
} // namespace tansy
