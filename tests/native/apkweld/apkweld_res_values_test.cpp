// Values typed as aapt types them: attribute values of set_attribute_value,
// the text of string resources, bools, integers and colours. The expected
// results are aapt's, seen on what the apktool route writes.
#include "res/res_values.h"

#include <gtest/gtest.h>

using namespace apkweld;
using namespace apkweld::res;

namespace {

TEST(ApkweldResValues, AttributeValuesAreTypedAsAaptTypesThem) {
    const std::uint32_t defaultValue = androidAttribute("defaultValue")->formats;
    const std::uint32_t label = androidAttribute("label")->formats;
    const std::uint32_t versionCode = androidAttribute("versionCode")->formats;
    struct Case {
        const char *value;
        std::uint32_t formats;
        Typed typed;
        std::uint8_t type;
        std::uint32_t data;
        const char *text;
    } cases[] = {
        {"line", defaultValue, Typed::String, 0, 0, "line"},
        {"false", defaultValue, Typed::Value, kTypeBoolean, 0, ""},
        {"TRUE", defaultValue, Typed::Value, kTypeBoolean, 0xffffffff, ""},
        {"True", defaultValue, Typed::Value, kTypeBoolean, 0xffffffff, ""},
        {"true ", defaultValue, Typed::String, 0, 0, "true "},
        {"0", defaultValue, Typed::Value, kTypeIntDec, 0, ""},
        {"-5", defaultValue, Typed::Value, kTypeIntDec, 0xfffffffb, ""},
        {"0x10", defaultValue, Typed::Value, kTypeIntHex, 0x10, ""},
        {"007", defaultValue, Typed::Value, kTypeIntDec, 7, ""},
        {"1.5", defaultValue, Typed::Unsupported, 0, 0, ""},
        {" 7 ", defaultValue, Typed::Unsupported, 0, 0, ""},
        {"+3", defaultValue, Typed::Unsupported, 0, 0, ""},
        {"2147483648", defaultValue, Typed::Unsupported, 0, 0, ""},
        {"12px", defaultValue, Typed::Unsupported, 0, 0, ""},
        {"12px", label, Typed::String, 0, 0, "12px"},
        {"12", label, Typed::String, 0, 0, "12"},
        {"#fff", defaultValue, Typed::String, 0, 0, "#fff"},
        {"@x", defaultValue, Typed::String, 0, 0, "@x"},
        {"?attr", label, Typed::String, 0, 0, "?attr"},
        {"  two  spaces ", defaultValue, Typed::String, 0, 0, "  two  spaces "},
        {"tab\there\r\nline", label, Typed::String, 0, 0, "tab here line"},
        {"", label, Typed::String, 0, 0, ""},
        {"back\\slash", label, Typed::Unsupported, 0, 0, ""},
        {"bell\a", label, Typed::Unsupported, 0, 0, ""},
        {"12", versionCode, Typed::Value, kTypeIntDec, 12, ""},
        {"twelve", versionCode, Typed::Unsupported, 0, 0, ""},
        {"@x", versionCode, Typed::Unsupported, 0, 0, ""},
    };
    for (const auto &c : cases) {
        ResValue v;
        std::string text;
        // The message names the value because one loop covers every case. Worked values from the
        // table: "-5" is stored as its 32-bit two's complement 0xfffffffb, "007" as decimal 7,
        // "0x10" keeps the hex type, and true in any letter case is 0xffffffff.
        EXPECT_EQ(typeAttributeValue(c.value, c.formats, v, text), c.typed) << c.value;
        // Only the chosen result is compared: a Value case checks type and data, a String case
        // checks the text, and an Unsupported case checks just the return.
        if (c.typed == Typed::Value) {
            EXPECT_EQ(v.type, c.type) << c.value;
            EXPECT_EQ(v.data, c.data) << c.value;
        } else if (c.typed == Typed::String) {
            // The text is not always the input. Under label, "tab\there\r\nline" becomes "tab here
            // line": the tab turns into one space, and so does the CR LF pair. Runs of plain
            // spaces, as in "  two  spaces ", stay as written.
            EXPECT_EQ(text, c.text) << c.value;
        }
    }
}

// aaptStringValue trims both ends and folds runs of spaces to one. It keeps real newlines and tabs
// and the spaces beside them, turns CR LF into LF, and leaves quotes, backslashes and a no-break
// space alone. It refuses a bell character and more than one unnumbered format argument, while
// "100%" and "%d%%" pass.
TEST(ApkweldResValues, StringTextsAreFoldedAsAaptFoldsThem) {
    struct Case {
        const char *value, *stored; // null: refused
    } cases[] = {
        {"NUV-BASIC!", "NUV-BASIC!"},
        {"a  b", "a b"},
        {" lead and trail ", "lead and trail"},
        {"line\nbreak", "line\nbreak"},
        {"tab\tx", "tab\tx"},
        {"x \n y", "x \n y"},
        {"cr\r\nlf", "cr\nlf"},
        {"it's \"q\" \\ @", "it's \"q\" \\ @"},
        {"", ""},
        {"   ", ""},
        {"a\xc2\xa0 b", "a\xc2\xa0 b"},
        {"100%", "100%"},
        {"%1$d of %2$d", "%1$d of %2$d"},
        {"%d%%", "%d%%"},
        {"%d of %s", nullptr},
        {"bell\a", nullptr},
    };
    for (const auto &c : cases) {
        std::string out;
        const bool ok = aaptStringValue(c.value, out);
        EXPECT_EQ(ok, c.stored != nullptr) << c.value;
        if (ok && c.stored) {
            EXPECT_EQ(out, c.stored) << c.value;
        }
    }
}

// The three parsers share one signature, so one table drives them. aaptBool trims surrounding
// whitespace, ignores case and knows only true and false. aaptInteger takes signed decimals within
// 32 bits, down to -2147483648 (0x80000000), and hex up to 0xffffffff. aaptColor doubles each
// digit of the short forms, so #abc becomes 0xffaabbcc, and fills a missing alpha with ff.
TEST(ApkweldResValues, BoolsIntegersAndColours) {
    struct Case {
        bool (*parse)(const std::string &, ResValue &);
        const char *text;
        bool ok;
        std::uint8_t type;
        std::uint32_t data;
    } cases[] = {
        {aaptBool, " true\n", true, kTypeBoolean, 0xffffffff},
        {aaptBool, "False", true, kTypeBoolean, 0},
        {aaptBool, "yes", false, 0, 0},
        {aaptInteger, "1500", true, kTypeIntDec, 1500},
        {aaptInteger, "0xff006478", true, kTypeIntHex, 0xff006478},
        {aaptInteger, "-2147483648", true, kTypeIntDec, 0x80000000},
        {aaptInteger, "2147483648", false, 0, 0},
        {aaptInteger, "0x100000000", false, 0, 0},
        {aaptInteger, "0x", false, 0, 0},
        {aaptInteger, "1e3", false, 0, 0},
        {aaptColor, "#ffffffff", true, kTypeArgb8, 0xffffffff},
        {aaptColor, "#123456", true, kTypeRgb8, 0xff123456},
        {aaptColor, "#abc", true, kTypeRgb4, 0xffaabbcc},
        {aaptColor, "#8abc", true, kTypeArgb4, 0x88aabbcc},
        {aaptColor, "#12345", false, 0, 0},
        {aaptColor, "red", false, 0, 0},
        {aaptColor, "#gggggg", false, 0, 0},
    };
    for (const auto &c : cases) {
        ResValue v;
        EXPECT_EQ(c.parse(c.text, v), c.ok) << c.text;
        // Nothing is compared after a refused parse, whatever the ResValue holds.
        if (!c.ok) continue;
        EXPECT_EQ(v.type, c.type) << c.text;
        EXPECT_EQ(v.data, c.data) << c.text;
    }
}

} // namespace
