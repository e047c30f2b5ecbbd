// The protobuf wire encoder and reader, and the values of compiled
// resources in aapt2's protobuf form (Item, Configuration), checked against
// protoc's decoding with the schemas of tests/fixtures/aab/proto.
#include "apkweld_bundle_support.h"
#include "apkweld_res_support.h"

#include "bundle/proto_values.h"
#include "bundle/proto_wire.h"

#include <gtest/gtest.h>

using namespace apkweld;
using apkweld_bundle::protocDecode;
using apkweld_bundle::protocDecodeRaw;

namespace {

// Each byte becomes two lowercase hex digits followed by a space, and the last space is dropped,
// so {0x08, 0x96} gives "08 96" and an empty input gives "".
std::string hexOf(const Bytes &b) {
    std::string out;
    for (std::uint8_t c : b) {
        static const char d[] = "0123456789abcdef";
        out += d[c >> 4];
        out += d[c & 15];
        out += ' ';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// protoc's text on one line, blanks folded.
std::string oneLine(const std::string &text) {
    // Runs of spaces and newlines become a single space. Blanks before the first character are
    // dropped because blank is set only once out has text, and trailing blanks vanish because a
    // space is added only before a later character.
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

// Each key is field number × 8 plus the wire type. Field 1 as a varint gives 08, field 16 gives
// 128, which is written as the varint 80 01, and fixed32 field 3 gives 1d. The varint 150 is 0x96
// (its low seven bits 0x16 with the continuation bit set) followed by 01.
TEST(ApkweldProtoWire, WritesTheWireFormat) {
    struct Case {
        const char *what;
        std::function<void(proto::Writer &)> write;
        const char *bytes;
    };
    const std::vector<Case> cases = {
        {"varint of one byte", [](proto::Writer &w) { w.varint(1, 1); }, "08 01"},
        {"varint 150 (two bytes)", [](proto::Writer &w) { w.varint(1, 150); }, "08 96 01"},
        {"zero is written when asked", [](proto::Writer &w) { w.varint(2, 0); }, "10 00"},
        {"field 16 takes a two-byte key", [](proto::Writer &w) { w.varint(16, 3); }, "80 01 03"},
        {"uint32 maximum", [](proto::Writer &w) { w.varint(1, 0xffffffffu); }, "08 ff ff ff ff 0f"},
        {"int32 -1 takes ten bytes", [](proto::Writer &w) { w.int32(1, -1); },
         "08 ff ff ff ff ff ff ff ff ff 01"},
        {"int32 minimum", [](proto::Writer &w) { w.int32(2, INT32_MIN); },
         "10 80 80 80 80 f8 ff ff ff ff 01"},
        {"fixed32", [](proto::Writer &w) { w.fixed32(3, 0x3fc00000u); }, "1d 00 00 c0 3f"},
        {"string", [](proto::Writer &w) { w.string(2, "testing"); }, "12 07 74 65 73 74 69 6e 67"},
        {"empty message", [](proto::Writer &w) { w.emptyMessage(6); }, "32 00"},
        {"nested message", [](proto::Writer &w) {
             // The nested message is written length-prefixed: key 1a (field 3, wire type 2), then
             // length 03, then the inner bytes.
             proto::Writer inner;
             inner.varint(1, 150);
             w.message(3, inner);
         }, "1a 03 08 96 01"},
    };
    for (const Case &c : cases) {
        proto::Writer w;
        c.write(w);
        EXPECT_EQ(hexOf(w.data()), c.bytes) << c.what;
        // The reader takes back what the writer wrote.
        proto::Reader r(w.data());
        proto::Field f;
        EXPECT_TRUE(r.next(f)) << c.what;
        EXPECT_FALSE(r.next(f) || r.failed()) << c.what;
    }
}

// protoc decodes without a schema here, so it shows the raw wire values.
TEST(ApkweldProtoWire, ProtocReadsWhatItWrites) {
    apkweld_res::TempFolder work;
    proto::Writer inner, outer;
    inner.string(1, "a \"quoted\" \\ text");
    // Shown raw, the sign-extended -7 reads as the unsigned 64-bit value 2^64 − 7 =
    // 18446744073709551609.
    inner.int32(2, -7);
    outer.message(1, inner);
    outer.varint(2, 300);
    outer.fixed32(3, 1);
    // An empty length-delimited field cannot be told apart from an empty string, so protoc prints
    // it as "".
    outer.emptyMessage(4);
    EXPECT_EQ(oneLine(protocDecodeRaw(outer.data(), work.path)),
              "1 { 1: \"a \\\"quoted\\\" \\\\ text\" 2: 18446744073709551609 } 2: 300 3: "
              "0x00000001 4: \"\"");
}

TEST(ApkweldProtoWire, ReaderStopsAtMalformedInput) {
    struct Case {
        const char *what;
        Bytes bytes;
        std::size_t offset; // where reading stops
    };
    // The offset is where the failed field starts. In "a length past the end", the first field (08
    // 01) is read, and reading stops at byte 2, where the field claims 5 bytes but only 1 follows.
    const std::vector<Case> cases = {
        {"a varint cut short", {0x08, 0x96}, 0},
        {"a varint of eleven bytes", {0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                      0xff, 0x01}, 0},
        {"a length past the end", {0x08, 0x01, 0x12, 0x05, 0x61}, 2},
        {"field number 0", {0x00, 0x01}, 0},
        {"a group", {0x0b, 0x0c}, 0},
        {"a fixed32 cut short", {0x1d, 0x00, 0x00}, 0},
    };
    for (const Case &c : cases) {
        proto::Reader r(c.bytes);
        proto::Field f;
        // The reader is drained until next() gives false, so failed() tells a real error apart
        // from a clean end of input.
        while (r.next(f)) {
        }
        EXPECT_TRUE(r.failed()) << c.what;
        EXPECT_EQ(r.offset(), c.offset) << c.what;
    }
}

namespace {

// A ResTable_config of 64 bytes with the given bytes set.
Bytes config(std::initializer_list<std::pair<std::size_t, std::uint8_t>> set) {
    // Byte 0 is the low byte of ResTable_config's size field. It is set to 64, so the 8-byte
    // header further down is what a size that is too short looks like.
    Bytes c(64, 0);
    c[0] = 64;
    for (const auto &[at, v] : set) c[at] = v;
    return c;
}

} // namespace

TEST(ApkweldProtoValues, ConfigurationsAsProtocReadsThem) {
    struct Case {
        const char *folder;
        Bytes config;
        const char *decoded;
    };
    const std::vector<Case> cases = {
        {"(default)", config({}), ""},
        {"fr", config({{8, 'f'}, {9, 'r'}}), "locale: \"fr\""},
        {"pt-rBR", config({{8, 'p'}, {9, 't'}, {10, 'B'}, {11, 'R'}}), "locale: \"pt-BR\""},
        {"b+sr+Latn", config({{8, 's'}, {9, 'r'}, {36, 'L'}, {37, 'a'}, {38, 't'}, {39, 'n'}}),
         "locale: \"sr-Latn\""},
        {"es-r419 (a region of three digits)", config({{8, 'e'}, {9, 's'}, {10, 0xa4}, {11, 0x24}}),
         "locale: \"es-419\""},
        {"fil (three letters)", config({{8, 0x80 | (('l' - 'a') << 2) | (('i' - 'a') >> 3)}, {9, static_cast<std::uint8_t>((('i' - 'a') & 7) << 5 | ('f' - 'a'))}}),
         "locale: \"fil\""},
        {"mcc310-mnc260", config({{4, 310 & 0xff}, {5, 310 >> 8}, {6, 260 & 0xff}, {7, 260 >> 8}}),
         "mcc: 310 mnc: 260"},
        {"hdpi-v4", config({{14, 240}, {24, 4}}), "density: 240 sdk_version: 4"},
        {"land-night", config({{12, 2}, {29, 0x20}}),
         "orientation: ORIENTATION_LAND ui_mode_night: UI_MODE_NIGHT_NIGHT"},
        {"ldrtl-sw600dp-v17", config({{28, 0x80}, {30, 600 & 0xff}, {31, 600 >> 8}, {24, 17}}),
         "layout_direction: LAYOUT_DIRECTION_RTL smallest_screen_width_dp: 600 sdk_version: 17"},
        {"w820dp-h400dp-large-long", config({{32, 820 & 0xff}, {33, 820 >> 8}, {34, 400 & 0xff}, {35, 400 >> 8}, {28, 0x23}}),
         "screen_width_dp: 820 screen_height_dp: 400 screen_layout_size: SCREEN_LAYOUT_SIZE_LARGE "
         "screen_layout_long: SCREEN_LAYOUT_LONG_LONG"},
        {"round-widecg-highdr", config({{48, 2}, {49, 0x0a}}),
         "screen_round: SCREEN_ROUND_ROUND wide_color_gamut: WIDE_COLOR_GAMUT_WIDECG hdr: HDR_HIGHDR"},
        {"car-notnight", config({{29, 0x13}}),
         "ui_mode_type: UI_MODE_TYPE_CAR ui_mode_night: UI_MODE_NIGHT_NOTNIGHT"},
        {"finger-keyshidden-qwerty-navhidden-dpad", config({{13, 3}, {18, 0x0a}, {16, 2}, {17, 2}}),
         "touchscreen: TOUCHSCREEN_FINGER keys_hidden: KEYS_HIDDEN_KEYSHIDDEN keyboard: "
         "KEYBOARD_QWERTY nav_hidden: NAV_HIDDEN_NAVHIDDEN navigation: NAVIGATION_DPAD"},
        {"nodpi", config({{14, 0xff}, {15, 0xff}}), "density: 65535"},
        {"640x480", config({{20, 640 & 0xff}, {21, 640 >> 8}, {22, 480 & 0xff}, {23, 480 >> 8}}),
         "screen_width: 640 screen_height: 480"},
    };
    apkweld_res::TempFolder work;
    for (const Case &c : cases) {
        proto::Writer w;
        std::string error;
        // configuration() appends the fields to w and fills error only when it returns false.
        ASSERT_TRUE(aab::configuration(c.config, w, error)) << c.folder << ": " << error;
        std::string text;
        // protoc decodes against the named schema type, so fields appear by name and enums appear
        // as their symbols.
        protocDecode(w.data(), "aapt.pb.Configuration", work.path, &text);
        EXPECT_EQ(oneLine(text), c.decoded) << c.folder;
    }
    // What the Configuration has no field for is refused, never dropped.
    const std::vector<std::pair<const char *, Bytes>> refused = {
        {"a minor version", config({{26, 1}})},
        {"a numbering system", config({{8, 'a'}, {9, 'r'}, {53, 'l'}, {54, 'a'}, {55, 't'}, {56, 'n'}})},
        {"grammatical gender", config({{50, 1}})},
        {"bytes past the known fields", config({{62, 1}})},
        {"a header too short", Bytes{8, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &[what, bytes] : refused) {
        proto::Writer w;
        std::string error;
        EXPECT_FALSE(aab::configuration(bytes, w, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(ApkweldProtoValues, ItemsAsProtocReadsThem) {
    struct Case {
        std::uint8_t type;
        std::uint32_t data;
        const char *decoded;
    };
    const std::vector<Case> cases = {
        {0x01, 0x7f040001, "ref { id: 2130968577 }"},
        {0x01, 0, "ref { }"},
        {0x02, 0x01010036, "ref { type: ATTRIBUTE id: 16842806 }"},
        {0x07, 0x02010000, "ref { id: 33619968 is_dynamic { value: true } }"},
        {0x00, 0, "prim { null_value { } }"},
        {0x00, 1, "prim { empty_value { } }"},
        {0x04, 0x3fc00000, "prim { float_value: 1.5 }"},
        {0x05, 0x00001001, "prim { dimension_value: 4097 }"},
        {0x06, 0x00000806, "prim { fraction_value: 2054 }"},
        {0x10, static_cast<std::uint32_t>(-5), "prim { int_decimal_value: -5 }"},
        {0x10, 0, "prim { int_decimal_value: 0 }"},
        {0x11, 0x10, "prim { int_hexadecimal_value: 16 }"},
        {0x12, 0xffffffff, "prim { boolean_value: true }"},
        {0x12, 0, "prim { boolean_value: false }"},
        {0x1c, 0xff112233, "prim { color_argb8_value: 4279312947 }"},
        {0x1d, 0xff112233, "prim { color_rgb8_value: 4279312947 }"},
        {0x1e, 0xff112233, "prim { color_argb4_value: 4279312947 }"},
        {0x1f, 0xff112233, "prim { color_rgb4_value: 4279312947 }"},
    };
    // A null type (0x00) is written as null_value when data is 0 and as empty_value when data is
    // 1. Colors keep the full 32-bit value whatever their format, and any nonzero boolean data
    // reads as true.
    apkweld_res::TempFolder work;
    for (const Case &c : cases) {
        ResValue v;
        v.type = c.type;
        v.data = c.data;
        proto::Writer item;
        std::string error;
        ASSERT_TRUE(aab::primitiveItem(v, item, error)) << int(c.type) << ": " << error;
        std::string text;
        protocDecode(item.data(), "aapt.pb.Item", work.path, &text);
        EXPECT_EQ(oneLine(text), c.decoded) << int(c.type) << " " << c.data;
    }
    // Type 0x03, the unknown type 0x99, and a null type with data 2 (neither null nor empty) must
    // each be refused.
    for (const auto &[type, data] : std::vector<std::pair<std::uint8_t, std::uint32_t>>{
             {0x03, 0}, {0x99, 0}, {0x00, 2}}) {
        ResValue v;
        v.type = type;
        v.data = data;
        proto::Writer item;
        std::string error;
        EXPECT_FALSE(aab::primitiveItem(v, item, error)) << int(type);
    }
}
