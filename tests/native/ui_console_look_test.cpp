#include "ui/console_look.h"
#include "ui/splash_preview.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(ConsoleColours, ConvertBetweenTextsAndWindowsValues) {
    struct Case {
        const char* text;
        uint32_t colour;
        const char* backAsText;
    } cases[] = {
        {"0xff006478", 0x786400, "0xff006478"},
        {"0xff000000", 0x000000, "0xff000000"},
        {"0xffffffff", 0xFFFFFF, "0xffffffff"},
        {"0xff12AB3c", 0x3CAB12, "0xff12ab3c"}, // upper-case digits come back lower-case
        {"0XFF102030", 0x302010, "0xff102030"},
        {"", 0, "0xff000000"},
        {"0xff12", 0, "0xff000000"},     // too short
        {"0xffzz0000", 0, "0xff000000"}, // not hexadecimal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textToColour(c.text), c.colour) << c.text;
        EXPECT_EQ(colourToText(textToColour(c.text)), c.backAsText) << c.text;
    }
    EXPECT_EQ(colourToHex(0x786400), "006478");
}

TEST(ConsoleLook, DefaultsAndPreviewPlaces) {
    const ConsoleLook d = defaultConsoleLook();
    EXPECT_EQ(colourToText(d.fontColour), "0xff000000");
    EXPECT_EQ(colourToText(d.backgroundColour), "0xffffffff");
    EXPECT_EQ(colourToText(d.emptyColour), "0xff006478");
    EXPECT_EQ((std::vector<int>{d.fontSize, d.fontTypeface, d.screenOrientation, d.linedConsole}),
              (std::vector<int>{2, 1, 1, 1}));
    for (int o = 1; o <= 5; ++o) {
        const PreviewPlace p = consolePreviewPlace(o);
        const bool wide = o == 2 || o == 3;
        EXPECT_EQ(p.width, wide ? 182 : 112) << o;
        EXPECT_EQ(p.height, wide ? 112 : 152) << o;
        EXPECT_EQ(isReverseOrientation(o), o == 3 || o == 5);
    }
    EXPECT_EQ(consolePreviewPoints(1), 6);
    EXPECT_EQ(consolePreviewPoints(3), 12);
    EXPECT_STREQ(consolePreviewFont(3), "Times New Roman");
}

TEST(SplashPreview, PicturesAreScaledDownCentredAndNeverEnlarged) {
    struct Case {
        double w, h, x, y, pw, ph;
    } cases[] = {
        {640, 400, 2, 54.25, 108, 67.5},
        {200, 400, 13, 2, 86, 172},
        {50, 50, 31, 63, 50, 50},
        {108, 500, 37.424, 2, 37.152, 172},
    };
    for (const Case& c : cases) {
        const PreviewRectF r = splashPicturePlace(c.w, c.h);
        EXPECT_NEAR(r.x, c.x, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.y, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, c.pw, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(r.height, c.ph, 1e-9) << c.w << "x" << c.h;
    }
}

TEST(SplashPreview, TimeLabels) {
    struct Case {
        int ms;
        const char* label;
    } cases[] = {{0, "0s"}, {500, "0.5s"}, {1500, "1.5s"}, {2000, "2s"}, {10000, "10s"}};
    for (const Case& c : cases)
        EXPECT_EQ(splashTimeLabel(c.ms), c.label);
}

// Every character 5 pixels wide: 15 characters make 75, too wide for 74.
int fiveEach(const std::string& s) {
    return 5 * static_cast<int>(s.size());
}

TEST(SplashPreview, MessageBreaksOnWordsThenInsideALongWord) {
    struct Case {
        const char* message;
        const char* first;
        const char* second;
    } cases[] = {
        {"Standby for initial file loading.", "Standby for", "initial file l"},
        {"Short", "Short", ""},
        {"", "", ""},
        {"Supercalifragilistic", "Supercalifragi", "listic"},
        {"Supercalifragilisticexpialidocious!", "Supercalifragi", "listicexpialid"},
    };
    for (const Case& c : cases) {
        const MessageLines lines = splitLoadingMessage(c.message, fiveEach);
        EXPECT_EQ(lines.first, c.first) << c.message;
        EXPECT_EQ(lines.second, c.second) << c.message;
    }
}

TEST(SplashPreview, IndicatorRepeatsToSixtyPixels) {
    EXPECT_EQ(repeatIndicator(".", fiveEach), std::string(12, '.'));
    EXPECT_EQ(repeatIndicator("-=", fiveEach), "-=-=-=-=-=-=");
    EXPECT_EQ(repeatIndicator("", fiveEach), "");
    EXPECT_EQ(repeatIndicator(" ", [](const std::string&) { return 0; }).size(), 61u);
}

} // namespace
} // namespace tansy
