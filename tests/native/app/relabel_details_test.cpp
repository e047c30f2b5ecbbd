#include "screens/relabel.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

std::string labels(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i)
        text += "<label id=\"" + std::to_string(i) + "\">L" + std::to_string(i) + "</label>";
    return text;
}

TEST(Relabel, AppDetailsClearsItsMessageLine) {
    RelabelContext c{6, 13, labels(14), ""};
    EXPECT_EQ(relabelText(c, 12), " ");
    EXPECT_EQ(relabelText(c, 9), "L9");
    EXPECT_EQ(relabelText(c, 13), "");
}

TEST(Relabel, AdvancedSettingsComposesTitleAndStorageTexts) {
    RelabelContext c{7, 25, labels(75), ""};
    c.appName = "My Game";
    c.versionName = "1.0";
    c.appFolder = "Typed";
    struct Case {
        int control;
        const char* text;
    } cases[] = {
        {1, "My Game 1.0 L1"},
        {2, "L2"},
        {13, ""},
        {16, "L16 \"sdcard/Typed/data\" L29"},
        {17, "L16 \"sdcard/Typed/databases\" L29"},
        {25, "L13"},
        {24, "L24"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(relabelText(c, k.control), k.text) << k.control;
}

} // namespace
} // namespace tansy
