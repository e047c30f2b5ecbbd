#include "language/xml_scan.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(XmlElementText, FindsTheFirstMatchingElement) {
    struct Case {
        const char* name;
        const char* text;
        const char* tagStart;
        const char* expected;
    } cases[] = {
        {"plain", "<label id=\"1\">Hi</label>", "label id=\"1\"", "Hi"},
        {"capitals", "<LABEL ID=\"1\">Hi</LaBeL>", "label id=\"1\"", "Hi"},
        {"tag start in capitals", "<label id=\"1\">Hi</label>", "LABEL ID=\"1\"", "Hi"},
        {"label 10 first", "<label id=\"10\">ten</label><label id=\"1\">one</label>",
         "label id=\"1\"", "one"},
        {"label 12 only", "<label id=\"12\">twelve</label>", "label id=\"1\"", ""},
        {"empty element", "<label id=\"1\"/><label id=\"1\">later</label>", "label id=\"1\"", ""},
        {"empty element with blank", "<label id=\"1\" />", "label id=\"1\"", ""},
        {"missing", "<label id=\"2\">x</label>", "label id=\"1\"", ""},
        {"no closing tag", "<label id=\"1\">open", "label id=\"1\"", ""},
        {"no end of tag", "<label id=\"1\"", "label id=\"1\"", ""},
        {"closing tag of the name only", "<screen id=\"3\"><label id=\"1\">a</label></screen>",
         "screen id=\"3\"", "<label id=\"1\">a</label>"},
        {"inner text as stored", "<label id=\"2\">Line [b]One[/b]\r\n  Two &amp; more</label>",
         "label id=\"2\"", "Line [b]One[/b]\r\n  Two &amp; more"},
        {"other attributes after the id", "<label id=\"1\" x=\"y\">v</label>", "label id=\"1\"",
         "v"},
        // "/>" later than the tag's own ">" does not make the element empty.
        {"slash later", "<label id=\"1\">a/>b</label>", "label id=\"1\"", "a/>b"},
        {"empty inner text", "<label id=\"1\"></label>", "label id=\"1\"", ""},
        {"accented capitals", "<\xC9TAPE n=\"1\">ok</\xE9tape>", "\xE9tape n=\"1\"", "ok"},
        {"tag without blank", "<buttons><button id=\"ok\">&OK</button></buttons>", "buttons",
         "<button id=\"ok\">&OK</button>"},
        {"button", "<button id=\"yes\">&Yes</button>", "button id=\"yes\"", "&Yes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xmlElementText(c.text, c.tagStart), c.expected) << c.name;
    }
}

TEST(XmlAttribute, PatternOrderDecidesNotPosition) {
    struct Case {
        const char* name;
        const char* text;
        const char* attribute;
        const char* expected;
    } cases[] = {
        {"double quotes",
         "<language code=\"FR\" name=\"Fran\xE7"
         "ais\">",
         "code", "FR"},
        {"single quotes", "<language code='Ro' name='Rom'>", "code", "Ro"},
        {"name",
         "<language code=\"FR\" name=\"Fran\xE7"
         "ais\">",
         "name",
         "Fran\xE7"
         "ais"},
        {"blanks around =", "<language code = \"NL\">", "code", "NL"},
        {"blanks and single quotes", "<language code = 'PT'>", "code", "PT"},
        {"upper-case attribute", "<language CODE=\"DE\">", "code", "DE"},
        {"value keeps its case", "<x code=\"aB\">", "CODE", "aB"},
        // The first pattern wins even when a later pattern occurs earlier.
        {"pattern order", "<x code='one'><y code=\"two\">", "code", "two"},
        {"pattern order, blanks", "<x code = \"one\"><y code='two'>", "code", "two"},
        {"first occurrence", "<x code=\"one\"><y code=\"two\">", "code", "one"},
        {"unterminated", "<x code=\"abc", "code", ""},
        {"missing", "<x name=\"abc\">", "code", ""},
        {"empty value", "<x code=\"\">", "code", ""},
        {"suffix match counts", "<x barcode=\"12\">", "code", "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xmlAttribute(c.text, c.attribute), c.expected) << c.name;
    }
}

} // namespace
} // namespace tansy
