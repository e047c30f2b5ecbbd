#include "screens/relabel.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

const char kFirstRunFr[] = "<label id=\"1\">Bienvenue dans</label>"
                           "<label id=\"2\">Choisissez un dossier</label>"
                           "<label id=\"3\">Choisir</label>"
                           "<label id=\"4\">aucun dossier choisi</label>"
                           "<label id=\"6\">Suivant</label>";

TEST(Relabel, FirstRunScreen) {
    RelabelContext c{1, 6, kFirstRunFr, ""};
    const char* expected[] = {"",        "Bienvenue dans Tansy APK", "Choisissez un dossier",
                              "Choisir", "<aucun dossier choisi>",   "",
                              "Suivant"};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(relabelText(c, i), expected[i]) << i;

    // A chosen folder stays, shown without its trailing backslash.
    c.homeDirectory = "C:\\Users\\me\\APKs\\";
    EXPECT_EQ(relabelText(c, 4), "C:\\Users\\me\\APKs");
    // A missing title label still names the product.
    c.screenText = "";
    EXPECT_EQ(relabelText(c, 1), " Tansy APK");
    EXPECT_EQ(relabelText(c, 2), "");
}

TEST(Relabel, ProjectsScreenTakesOnlyItsFixedLabels) {
    std::string text;
    for (int i = 1; i <= 14; ++i) {
        text += "<label id=\"" + std::to_string(i) + "\">L" + std::to_string(i) + "</label>";
    }
    RelabelContext c{2, 40, text, "C:\\x\\"};
    for (int i = 1; i <= 40; ++i) {
        std::string expected = i == 36 ? "L6" : i == 38 ? "L7" : i == 40 ? "L8" : "";
        EXPECT_EQ(relabelText(c, i), expected) << i;
    }
    c.controlCount = 0; // the screen before its projects are listed
    EXPECT_EQ(relabelText(c, 1), "");
}

TEST(Relabel, OtherScreensUseTheirLabels) {
    RelabelContext c{0, 3, "<label id=\"2\">two</label>", ""};
    EXPECT_EQ(relabelText(c, 1), "");
    EXPECT_EQ(relabelText(c, 2), "two");
}

std::string labels(int from, int to, const std::string& prefix) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text +=
            "<label id=\"" + std::to_string(i) + "\">" + prefix + std::to_string(i) + "</label>";
    return text;
}

TEST(Relabel, ConnectionSelectionAndCopyScreens) {
    struct Case {
        int screen;
        int kind;
        const char* device;
        int control;
        std::string expected;
    } cases[] = {
        {3, 1, "", 2, "L1"},
        {3, 3, "", 2, "L2"},
        {3, 3, "Acme falcon", 2, "L8 Acme falcon. L9"},
        {3, 1, "Acme falcon", 2, "L1"},
        {3, 3, "", 3, "L3"},
        {3, 3, "", 8, ""}, // the list is refilled by the screen
        {3, 3, "", 9, "L13"},
        {4, 1, "", 3, "No .bas in \"C:\\home\\nuv-basic\\source\\\""},
        {4, 3, "", 3, "No .bas in \"/sdcard/nuv-basic/source/\""},
        {4, 3, "", 6, ""},
        {4, 3, "", 10, ""},
        {4, 3, "", 11, "C13"},
        {4, 3, "", 9, "L9"},
        {5, 3, "", 2, "L1"},
        {5, 2, "Acme falcon", 2, "L2 Acme falcon L12"},
        {5, 2, "", 6, ""},
        {5, 2, "", 7, "C13"},
        {5, 2, "", 3, "L3"},
    };
    for (const Case& k : cases) {
        RelabelContext c;
        c.screen = k.screen;
        c.controlCount = 11;
        c.screenText = labels(1, 13, "L");
        if (k.screen == 4)
            c.screenText = "<label id=\"3\">No .bas in \"XXX\\nuv-basic\\source\\\"</label>" +
                           labels(4, 13, "L");
        c.connectionScreenText = labels(1, 13, "C");
        c.homeDirectory = "C:\\home\\";
        c.connectionKind = k.kind;
        c.deviceName = k.device;
        c.deviceStorageRoot = "/sdcard/";
        EXPECT_EQ(relabelText(c, k.control), k.expected)
            << "screen " << k.screen << " control " << k.control;
    }
}

// Screen 8: the status line follows what the screen shows, and the first
// three buttons carry the failure's actions only while the failure shows.
TEST(Relabel, BuildResultScreen) {
    const std::string text = "<label id=\"2\">Creation de APK...</label>"
                             "<label id=\"3\">Precedent</label>"
                             "<label id=\"4\">WiFi</label><label id=\"5\">USB</label>"
                             "<label id=\"6\">dossier</label><label id=\"7\">autre</label>"
                             "<label id=\"8\">Quitter</label>"
                             "<label id=\"13\">Desole ! APK rate</label>"
                             "<label id=\"14\">Bravo, APK cree ! APK ?</label>"
                             "<label id=\"16\">Installation de votre APK...</label>"
                             "<label id=\"20\">erreur</label><label id=\"21\">debug</label>"
                             "<label id=\"22\">detaille</label>";
    struct Case {
        int shown;
        const char* status;
        const char* buttons[3];
    } cases[] = {
        {kResultBuilding, "Creation de MyGame.apk...", {"WiFi", "USB", "dossier"}},
        {kResultSucceeded, "Bravo, MyGame.apk cree ! MyGame.apk ?", {"WiFi", "USB", "dossier"}},
        {kResultFailed, "Desole ! APK rate", {"erreur", "detaille", "debug"}},
        {kResultInstalling, "Installation de votre APK...", {"WiFi", "USB", "dossier"}},
    };
    for (const Case& k : cases) {
        RelabelContext c{8, 8, text, "C:\\x\\"};
        c.resultShown = k.shown;
        c.projectBaseName = "MyGame";
        EXPECT_EQ(relabelText(c, 1), "") << k.shown; // the picture keeps no text
        EXPECT_EQ(relabelText(c, 2), k.status) << k.shown;
        EXPECT_EQ(relabelText(c, 3), "Precedent") << k.shown;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(relabelText(c, 4 + i), k.buttons[i]) << k.shown << " " << i;
        EXPECT_EQ(relabelText(c, 7), "autre") << k.shown;
        EXPECT_EQ(relabelText(c, 8), "Quitter") << k.shown;
    }
}

TEST(ResultTexts, InstalledNoticeIsTheQuestionCutAfterItsLastDot) {
    struct Case {
        const char* question;
        const char* notice;
    } cases[] = {
        {"Application installed. Launch it on the device?", "Application installed."},
        {"Application install\xE9"
         "e. La lancer sur l'appareil ?",
         "Application install\xE9"
         "e."},
        {"v1.2 installed. Start it?", "v1.2 installed."},
        {"No dot at all", "No dot at all"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installedNotice(c.question), c.notice) << c.question;
    EXPECT_EQ(withApkName("APK: APK", "Tom Jerry"), "Tom Jerry.apk: Tom Jerry.apk");
}

} // namespace
} // namespace tansy
