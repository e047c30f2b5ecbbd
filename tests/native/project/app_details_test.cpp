/*
 * Tests the helpers behind the app details page. The version filters take the last accepted text
 * and the newly typed text, and keep either the new text or the old one, with a flag that asks for
 * a beep. versionFromField turns the field's text into the stored version. fillDerivedDefaults
 * fills the empty derived fields from the name and the version. identityProblem reports the first
 * field the builder would refuse.
 */
#include "project/app_details.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

// Each case gives the last accepted text, the typed text, the text kept and the beep flag. For
// example, "1.2a" is refused, so r.text falls back to the last text "1.2" and rejected is true.
TEST(VersionFilter, AcceptsDigitsAndSingleDotsAndRestoresTheLastAcceptedText) {
    struct Case {
        const char* last;
        const char* typed;
        const char* kept;
        bool beep;
    } cases[] = {
        {"1.", "1.2", "1.2", false},    {"1.2", "1.2a", "1.2", true}, // a letter after 1.2
        {"1.", "1..", "1.", true},      // a second dot right after a dot
        {"1.2", "1.2.", "1.2.", false}, // a dot after a digit is fine
        {"", ".5.", ".5.", false},      // kept as typed; stored as 0.5
        {"12", "1 2", "12", true},      {"12", "-12", "12", true},
        {"1", "", "", false}, // an emptied field is accepted
    };
    for (const Case& c : cases) {
        const VersionFilterResult r = filterVersionText(c.last, c.typed);
        EXPECT_EQ(r.text, c.kept) << c.typed;
        EXPECT_EQ(r.rejected, c.beep) << c.typed;
    }
}

// Trailing dots are dropped and then a leading dot gains a zero: ".5." becomes ".5" and then
// "0.5". A lone "." trims to empty and gains no zero.
TEST(VersionFilter, StoredVersionLosesTrailingDotsAndGainsALeadingZero) {
    struct Case {
        const char* field;
        const char* stored;
    } cases[] = {
        {".5.", "0.5"}, {"1.0", "1.0"}, {"2...", "2"}, {".", ""}, {"", ""}, {".1", "0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionFromField(c.field), c.stored) << c.field;
}

// resetProject runs first so that every other field holds its default, and only the name and the
// version differ between tests.
Project named(const char* name, const char* version) {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, name);
    p.app.setText(ProjectApp::versionName, version);
    return p;
}

// Version "1.0" gives code "0010". The folder drops the space from "My Game", and the package puts
// "com.nuv." before the folder name.
TEST(DetailsNext, FillsTheDerivedDefaultsOfAnEmptyProject) {
    Project p = named("My Game", "1.0");
    fillDerivedDefaults(p);
    EXPECT_EQ(p.app.text(ProjectApp::versionCode), "0010");
    EXPECT_EQ(p.app.text(ProjectApp::appFolder), "MyGame");
    EXPECT_EQ(p.app.text(ProjectApp::packageName), "com.nuv.MyGame");
    EXPECT_EQ(p.console.text(ProjectConsole::consoleTitle), "My Game Program Output");
    EXPECT_EQ(p.console.text(ProjectConsole::inputPrompt), "My Game Text Input");
}

// The second fill runs after the name and the version have changed. The derived fields still hold
// the text from the first fill, and the typed prompt is kept.
TEST(DetailsNext, NeverOverwritesAFilledField) {
    Project p = named("My Game", "1.0");
    fillDerivedDefaults(p);
    p.app.setText(ProjectApp::appName, "Other Name");
    p.app.setText(ProjectApp::versionName, "2.5");
    p.console.setText(ProjectConsole::inputPrompt, "Type:");
    fillDerivedDefaults(p);
    EXPECT_EQ(p.app.text(ProjectApp::versionCode), "0010");
    EXPECT_EQ(p.app.text(ProjectApp::appFolder), "MyGame");
    EXPECT_EQ(p.app.text(ProjectApp::packageName), "com.nuv.MyGame");
    EXPECT_EQ(p.console.text(ProjectConsole::consoleTitle), "My Game Program Output");
    EXPECT_EQ(p.console.text(ProjectConsole::inputPrompt), "Type:");
}

// Mended: an empty name once gave an empty app folder, which the build refused.
TEST(DetailsNext, AnEmptyNameGivesUsablePlainNames) {
    // Version "1" gives code "0001". The folder and the package use the fixed name "AppD41D8CD9"
    // instead of an empty one. The console title keeps its leading space because the name is
    // empty.
    Project p = named("", "1");
    fillDerivedDefaults(p);
    EXPECT_EQ(p.app.text(ProjectApp::versionCode), "0001");
    EXPECT_EQ(p.app.text(ProjectApp::appFolder), "AppD41D8CD9");
    EXPECT_EQ(p.app.text(ProjectApp::packageName), "com.nuv.AppD41D8CD9");
    EXPECT_EQ(p.console.text(ProjectConsole::consoleTitle), " Program Output");
}

// Whatever name and version the user types, the defaults pass the builder's
// rules: common names once gave a build that always failed.
TEST(DetailsNext, TheDefaultsAlwaysPassTheBuildersRules) {
    // The names cover a leading digit, punctuation only, bytes above 0x7F, blanks, a device name
    // and dotted names. The versions cover empty, very long and many-dotted text.
    const char* names[] = {"My Game", "2048", "3D Snake", "!!!",     "\xC6sop", "\xF8\xF7 \xB5",
                           "",        "   ",  "CON",      "nul.txt", "a.b"};
    const char* versions[] = {"1.0", "", "0", "1234567890", "1.2.3.4.5.6.7.8.9.10", ".5"};
    for (const char* name : names) {
        for (const char* version : versions) {
            Project p = named(name, version);
            fillDerivedDefaults(p);
            // The failure message prints the label and the value, so a failing pair shows which
            // rule it broke.
            const IdentityProblem problem = identityProblem(p.app.text(ProjectApp::appFolder),
                                                            p.app.text(ProjectApp::packageName),
                                                            p.app.text(ProjectApp::versionCode));
            EXPECT_EQ(problem.field, IdentityField::kNone)
                << "\"" << name << "\" " << version << ": label " << problem.label << " for "
                << problem.value;
        }
    }
}

// The folder is checked before the package, and the package before the code. That is why the
// all-empty case reports only kAppFolder, with the empty-folder label.
TEST(DetailsNext, TheFirstRefusedFieldNamesItsLabelAndValue) {
    using F = IdentityField;
    struct Case {
        const char* folder;
        const char* package;
        const char* code;
        F field;
        int label;
    } cases[] = {
        {"MyGame", "com.nuv.MyGame", "10", F::kNone, 0},
        {"", "", "", F::kAppFolder, kLabelAppFolderEmpty},
        {"..\\X", "com.nuv.MyGame", "10", F::kAppFolder, kLabelAppFolderNotPlain},
        {"CON", "com.nuv.MyGame", "10", F::kAppFolder, kLabelAppFolderNotPlain},
        {"MyGame", "", "10", F::kPackageName, kLabelPackageEmpty},
        {"MyGame", "MyGame", "10", F::kPackageName, kLabelPackageOnePart},
        {"MyGame", "com..x", "10", F::kPackageName, kLabelPackageEmptyPart},
        {"MyGame", "com.nuv.2048", "10", F::kPackageName, kLabelPackagePartStart},
        {"MyGame", "com.nuv.My Game", "10", F::kPackageName, kLabelPackageBadCharacter},
        {"MyGame", "com.nuv.MyGame", "", F::kVersionCode, kLabelVersionCode},
        {"MyGame", "com.nuv.MyGame", "1234567890", F::kVersionCode, kLabelVersionCode},
        {"MyGame", "com.nuv.MyGame", "app.vcode", F::kVersionCode, kLabelVersionCode},
    };
    for (const Case& c : cases) {
        const IdentityProblem p = identityProblem(c.folder, c.package, c.code);
        EXPECT_EQ(p.field, c.field) << c.folder << " " << c.package << " " << c.code;
        EXPECT_EQ(p.label, c.label) << c.folder << " " << c.package << " " << c.code;
        // The expected value is the text of the refused field, and it is empty when no field is
        // refused.
        const char* value = c.field == F::kAppFolder     ? c.folder
                            : c.field == F::kPackageName ? c.package
                            : c.field == F::kVersionCode ? c.code
                                                         : "";
        EXPECT_EQ(p.value, value);
    }
}

// Digits only, pasted text included; the field's own placeholder stays until
// changed.
TEST(VersionCodeFilter, KeepsDigitsOnly) {
    // The placeholder "app.vcode" is kept while it is unchanged, though it holds more than digits.
    // Mixed text such as "1 2" is refused whole rather than stripped to "12".
    struct Case {
        const char* last;
        const char* typed;
        const char* kept;
        bool beep;
    } cases[] = {
        {"10", "102", "102", false},
        {"10", "10a", "10", true},
        {"10", "abc", "10", true},
        {"10", "", "", false},
        {"app.vcode", "app.vcode", "app.vcode", false},
        {"app.vcode", "7", "7", false},
        {"7", "1 2", "7", true},
    };
    for (const Case& c : cases) {
        const VersionFilterResult r = filterVersionCodeText(c.last, c.typed);
        EXPECT_EQ(r.text, c.kept) << c.typed;
        EXPECT_EQ(r.rejected, c.beep) << c.typed;
    }
}

} // namespace
} // namespace tansy
