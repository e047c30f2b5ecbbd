#include "ui/message_box_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tansy {
namespace {

ButtonCaptions frenchCaptions() {
    ButtonCaptions c;
    c.cancel = "Annuler";
    c.retry = "R\xE9"
              "essayer";
    c.continueCaption = "Continuer";
    c.yes = "Oui";
    c.no = "Non";
    c.abort = "Abandonner";
    c.ignore = "Ignorer";
    c.ok = "OK";
    return c;
}

TEST(MessageBoxStyle, ButtonBitsChooseTheCaptions) {
    const ButtonCaptions c = frenchCaptions();
    struct Case {
        unsigned style;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {16, {"OK"}},
        {21,
         {"R\xE9"
          "essayer",
          "Annuler"}},
        {35, {"Oui", "Non", "Annuler"}},
        {36, {"Oui", "Non"}},
        {48, {"OK"}},
        {52, {"Oui", "Non"}},
        {64, {"OK"}},
        {1, {"OK", "Annuler"}},
        {2,
         {"Abandonner",
          "R\xE9"
          "essayer",
          "Ignorer"}},
        {6,
         {"Annuler",
          "R\xE9"
          "essayer",
          "Continuer"}},
        {7,
         {"Annuler",
          "R\xE9"
          "essayer",
          "Continuer"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(buttonCaptionsForStyle(k.style, "", c), k.captions) << "style " << k.style;
}

TEST(MessageBoxStyle, AButtonListIsUsedOnlyWithoutButtonBits) {
    const ButtonCaptions c = frenchCaptions();
    EXPECT_EQ(buttonCaptionsForStyle(0x20, "One;Two;Three", c),
              (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(buttonCaptionsForStyle(0x20, "Alone", c), (std::vector<std::string>{"Alone"}));
    EXPECT_EQ(buttonCaptionsForStyle(4, "One;Two", c), (std::vector<std::string>{"Oui", "Non"}));
    EXPECT_EQ(buttonCaptionsForStyle(0, "a;", c), (std::vector<std::string>{"a", ""}));

    std::string many;
    for (int i = 0; i < 25; ++i)
        many += (i ? ";" : "") + std::to_string(i);
    std::vector<std::string> cut = buttonCaptionsForStyle(0, many, c);
    ASSERT_EQ(cut.size(), 19u);
    EXPECT_EQ(cut.back(), "18");
}

TEST(MessageBoxStyle, IconBitsLaterMatchWins) {
    struct Case {
        unsigned style;
        int icon;
        unsigned sound;
    };
    const Case cases[] = {{0, 0, 0},         {0x10, 103, 0x10}, {0x20, 102, 0x20},
                          {0x30, 101, 0x30}, {0x40, 104, 0x40}, {35, 102, 0x20},
                          {52, 101, 0x30},   {0x50, 103, 0x10}, {0x70, 101, 0x30}};
    for (const Case& k : cases) {
        MessageBoxIcon icon = iconForStyle(k.style);
        EXPECT_EQ(icon.systemIcon, k.icon) << "style " << k.style;
        EXPECT_EQ(icon.soundType, k.sound) << "style " << k.style;
    }
}

TEST(MessageBoxLayout, LabelWidthAndHeightFormula) {
    EXPECT_EQ(messageLabelWidth(40), 160);
    EXPECT_EQ(messageLabelWidth(250), 250);
    EXPECT_EQ(messageLabelWidth(2000), 380);
    // 160 * 13 * 40 / 100000 = 0.832, + 2 * 10
    EXPECT_EQ(messageLabelHeight(160, 40, 13, 10), 21);
    // 380 * 13 * 2000 / 100000 = 98.8, + 16
    EXPECT_EQ(messageLabelHeight(380, 2000, 13, 8), 115);
    // Longer single lines grow the label.
    EXPECT_LT(messageLabelHeight(380, 1000, 13, 8), messageLabelHeight(380, 3000, 13, 8));
}

TEST(MessageBoxLayout, RowIsCentredBelowTheLabel) {
    // Icon, a short text, three buttons of captions 30, 25 and 50 pixels.
    MessageBoxLayout l = layoutMessageBox(true, 40, 13, 10, {30, 25, 50});
    EXPECT_EQ(l.label.x, 42);
    EXPECT_EQ(l.label.y, 10);
    EXPECT_EQ(l.label.width, 160);
    EXPECT_EQ(l.label.height, 21);
    // Buttons 50, 45, 70 wide; 10 + 165 + 30 = 205 < 160 + 52 = 212.
    EXPECT_EQ(l.clientWidth, 212);
    EXPECT_EQ(l.clientHeight, 42 + 29); // the icon keeps the row at 42
    ASSERT_EQ(l.buttons.size(), 3u);
    int row = 165 + 20;
    EXPECT_EQ(l.buttons[0].x, (212 - row) / 2);
    EXPECT_EQ(l.buttons[1].x, l.buttons[0].x + 50 + 10);
    EXPECT_EQ(l.buttons[2].x, l.buttons[1].x + 45 + 10);
    for (const BoxRect& b : l.buttons) {
        EXPECT_EQ(b.y, 42);
        EXPECT_EQ(b.height, 24);
    }
    EXPECT_EQ(l.buttons[2].width, 70);
}

TEST(MessageBoxLayout, WideRowSetsTheWidthAndNoIconMovesTheLabel) {
    MessageBoxLayout l = layoutMessageBox(false, 1000, 13, 8, {100, 100, 100});
    EXPECT_EQ(l.label.x, 10);
    EXPECT_EQ(l.label.width, 380);
    int h = messageLabelHeight(380, 1000, 13, 8);
    EXPECT_EQ(l.label.height, h);
    EXPECT_EQ(l.buttons[0].y, h + 10);
    EXPECT_EQ(l.clientHeight, h + 10 + 29);
    // 10 + 3 * (120 + 10) = 400 = 380 + 20.
    EXPECT_EQ(l.clientWidth, 400);
    EXPECT_EQ(l.buttons[0].x, (400 - 380) / 2);
}

// Five short lines measure narrow as one line, so the formula alone leaves
// room for two of them; the label takes the wrapped height instead and the
// buttons move below the whole text.
TEST(MessageBoxLayout, TextWithLineBreaksIsNeverHiddenByTheButtons) {
    int formula = messageLabelHeight(380, 600, 13, 8);
    ASSERT_LT(formula, 5 * 13);
    MessageBoxLayout l = layoutMessageBox(true, 600, 13, 8, {40, 40}, 5 * 13);
    EXPECT_EQ(l.label.height, 5 * 13);
    EXPECT_EQ(l.buttons[0].y, l.label.height + 10);
    // A text the formula already covers keeps the formula's height.
    MessageBoxLayout one = layoutMessageBox(true, 1000, 13, 8, {40}, 13);
    EXPECT_EQ(one.label.height, messageLabelHeight(380, 1000, 13, 8));
}
} // namespace
} // namespace tansy

namespace tansy {
namespace {

TEST(ButtonCaptions, EmptyCaptionsGetTheirDefaultsAndKeepThem) {
    ButtonCaptions c;
    c.no = "Nein";
    applyDefaultButtonCaptions(c);
    EXPECT_EQ(c.cancel, "&Cancel");
    EXPECT_EQ(c.retry, "&Retry");
    EXPECT_EQ(c.continueCaption, "C&ontinue");
    EXPECT_EQ(c.yes, "&Yes");
    EXPECT_EQ(c.no, "Nein");
    EXPECT_EQ(c.abort, "&Abort");
    EXPECT_EQ(c.ignore, "&Ignore");
    EXPECT_EQ(c.ok, "&OK");
    c.yes = "Ja";
    applyDefaultButtonCaptions(c);
    EXPECT_EQ(c.yes, "Ja");
}

} // namespace
} // namespace tansy
