#include "project/app_details.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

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

Project named(const char* name, const char* version) {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::appName, name);
    p.app.setText(ProjectApp::versionName, version);
    return p;
}

TEST(DetailsNext, FillsTheDerivedDefaultsOfAnEmptyProject) {
    Project p = named("My Game", "1.0");
    fillDerivedDefaults(p);
    EXPECT_EQ(p.app.text(ProjectApp::versionCode), "0010");
    EXPECT_EQ(p.app.text(ProjectApp::appFolder), "MyGame");
    EXPECT_EQ(p.app.text(ProjectApp::packageName), "com.nuv.MyGame");
    EXPECT_EQ(p.console.text(ProjectConsole::consoleTitle), "My Game Program Output");
    EXPECT_EQ(p.console.text(ProjectConsole::inputPrompt), "My Game Text Input");
}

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

TEST(DetailsNext, AnEmptyNameGivesEmptyPlainNames) {
    Project p = named("", "1");
    fillDerivedDefaults(p);
    EXPECT_EQ(p.app.text(ProjectApp::versionCode), "0001");
    EXPECT_EQ(p.app.text(ProjectApp::appFolder), "");
    EXPECT_EQ(p.console.text(ProjectConsole::consoleTitle), " Program Output");
}

} // namespace
} // namespace tansy
