/*
 * Checks the helpers that turn a project's app name into a base name, a package name and a version
 * code, and the checks applied to folder names, package names and version codes. Accent folding is
 * compared byte by byte against tables from fold_cases.h. The base name is tested as
 * keepAlphanumerics applied to the folded text. Failure messages print their inputs in hex so that
 * bytes above 0x7F stay readable.
 */
#include "project/names.h"

#include "fold_cases.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tansy {
namespace {

// Writes each byte as two uppercase hex digits and a space, so "\xE9" gives "E9 ". The buffer
// holds those three characters plus the terminator snprintf writes. The cast to unsigned char
// stops high bytes from printing sign-extended.
std::string hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(c));
        out += buf;
    }
    return out;
}

// Covers all 256 one-byte strings, NUL included, so every byte has its own expected fold.
TEST(FoldAccents, FoldsEveryByteOfTheAnsiPageLikeTheSystem) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(foldAccents(one), foldcases::kFoldedByte[b]) << "byte " << hex(one);
    }
}

// Each name is checked twice: once for its folded text, and once for the base name left after
// stripping the folded text to letters and digits.
TEST(FoldAccents, FoldsNamesAndKeepsTheirAlphanumerics) {
    for (const foldcases::FoldCase& c : foldcases::kFoldNames) {
        EXPECT_EQ(foldAccents(c.text), c.folded) << hex(c.text);
        EXPECT_EQ(keepAlphanumerics(foldAccents(c.text)), c.baseName) << hex(c.text);
    }
}

// The NUL case needs an explicit length of 3, since a plain literal would end at the NUL.
TEST(KeepAlphanumerics, KeepsOnlyDigitsAndLatinLetters) {
    EXPECT_EQ(keepAlphanumerics("a-Z_0 9.\x80\xE9\xFFz/"), "aZ09z");
    EXPECT_EQ(keepAlphanumerics(std::string("x\0y", 3)), "xy");
    EXPECT_EQ(keepAlphanumerics(""), "");
}

// Starts from resetProject so that the app name is the only field that differs between cases.
Project projectNamed(const char* appName) {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, appName);
    return p;
}

// A base name is never empty and a package part never starts with a digit:
// the builder refuses both (mended; the names once were "" and com.nuv.3DMaze).
TEST(ProjectNames, BaseAndPackageNamesComeFromTheAppName) {
    // A leading digit earns an "app" prefix only in the package part. Reserved device names such
    // as Con or Com 1 get an "App" prefix, but Console does not. A name with nothing left after
    // filtering becomes "App" plus eight hex digits.
    struct Case {
        const char* appName;
        const char* base;
        const char* package;
    } cases[] = {
        {"My Game", "MyGame", "com.nuv.MyGame"},
        {"Caf\xE9 \xDCn\xEF"
         "code_2",
         "CafeUnicode2", "com.nuv.CafeUnicode2"},
        {"\xC6sop", "AEsop", "com.nuv.AEsop"},
        {"3D Maze", "3DMaze", "com.nuv.app3DMaze"},
        {"2048", "2048", "com.nuv.app2048"},
        {"Con", "AppCon", "com.nuv.AppCon"},
        {"Com 1", "AppCom1", "com.nuv.AppCom1"},
        {"Console", "Console", "com.nuv.Console"},
        {"  spaced out  ", "spacedout", "com.nuv.spacedout"},
        // No Latin letter or digit: "App" and the start of the name's MD5.
        {"?!-- ...", "AppE0AD74B3", "com.nuv.AppE0AD74B3"},
        {"!!!", "App6DD07555", "com.nuv.App6DD07555"},
        {"\xF8\xF7", "App9DE55FA4", "com.nuv.App9DE55FA4"},
        {"", "AppD41D8CD9", "com.nuv.AppD41D8CD9"},
    };
    for (const Case& c : cases) {
        const Project p = projectNamed(c.appName);
        EXPECT_EQ(projectBaseName(p), c.base) << c.appName;
        EXPECT_EQ(defaultPackageName(p), c.package) << c.appName;
    }
}

// Dots are dropped and the digits left-padded with zeros to four, so "1.0" becomes "10" and then
// "0010". Longer digit runs keep their length.
TEST(DefaultVersionCode, DropsDotsAndPadsToFourDigits) {
    struct Case {
        const char* versionName;
        const char* code;
    } cases[] = {
        {"0.1", "0001"},
        {"1.2.3", "0123"},
        {"12.34.5", "12345"},
        {"", "0000"},
        {"1.0", "0010"},
        {"...", "0000"},
        {"2016", "2016"},
        // The builder takes at most 9 digits: the first 9 are kept.
        {"123456789", "123456789"},
        {"1234567890", "123456789"},
        {"1.2.3.4.5.6.7.8.9.10", "123456789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultVersionCode(c.versionName), c.code) << c.versionName;
}

// Names beginning with a reserved word, such as CONSOLE, pass. Reserved names with an extension,
// such as "Nul.txt", do not.
TEST(PlainFolderName, OneFolderNameThatWindowsKeeps) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"Snake", true},    {"My Game", true},     {"Caf\351Co", true}, {"v1.2", true},
        {"CONSOLE", true},  {"COM0", true},        {"nuv-basic", true}, {" lead", true},
        {"", false},        {".", false},          {"..", false},       {"..\\..\\X", false},
        {"../X", false},    {"a\\b", false},       {"a/b", false},      {"C:", false},
        {"C:Snake", false}, {"\\\\server", false}, {"a*b", false},      {"a?b", false},
        {"a\"b", false},    {"a<b", false},        {"a>b", false},      {"a|b", false},
        {"a\tb", false},    {"a\nb", false},       {"Snake.", false},   {"Snake ", false},
        {"...", false},     {"CON", false},        {"con", false},      {"Nul.txt", false},
        {"aux .x", false},  {"COM1", false},       {"lpt9", false},     {"PRN", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlainFolderName(c.name), c.plain) << c.name;
}

// The builder checks with these very functions; the wizard checks before it
// builds.
TEST(PackageName, TheBuildersRules) {
    using P = PackageNameProblem;
    // Underscores may appear inside a part but not at its start. Only ASCII letters, digits and
    // underscores are accepted, so a space, a hyphen or byte 0xE9 is a bad character.
    struct Case {
        const char* name;
        P problem;
    } cases[] = {
        {"com.nuv.MyGame", P::kNone},
        {"a.b", P::kNone},
        {"com.nuv.app2048", P::kNone},
        {"org.x_y.Z9", P::kNone},
        {"", P::kEmpty},
        {"MyGame", P::kOnePart},
        {"com..nuv", P::kEmptyPart},
        {".com.nuv", P::kEmptyPart},
        {"com.nuv.", P::kEmptyPart},
        {"com.nuv.2048", P::kPartStart},
        {"com._x", P::kPartStart},
        {"com.nuv.My Game", P::kBadCharacter},
        {"com.nuv.My-Game", P::kBadCharacter},
        {"com.nuv.Caf\xE9", P::kBadCharacter},
        {"com.2a.b c", P::kPartStart}, // the first fault in the name is told
    };
    for (const Case& c : cases)
        EXPECT_EQ(packageNameProblem(c.name), c.problem) << c.name;
}

// Leading zeros are accepted, but a sign, a space or a dot makes the code invalid.
TEST(VersionCode, OneToNineDigits) {
    for (const char* good : {"1", "0010", "123456789"})
        EXPECT_TRUE(isValidVersionCode(good)) << good;
    for (const char* bad : {"", "1234567890", "12a", "1.0", " 1", "-1", "app.vcode"})
        EXPECT_FALSE(isValidVersionCode(bad)) << bad;
}

TEST(BoolText, AnyNonZeroFlagIsTrue) {
    EXPECT_STREQ(boolText(0), "false");
    EXPECT_STREQ(boolText(1), "true");
    EXPECT_STREQ(boolText(-1), "true");
}

} // namespace
} // namespace tansy
