#include "app/relabel.h"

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

} // namespace
} // namespace tansy
