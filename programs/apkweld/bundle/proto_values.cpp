/*
 * Encodes single Res_value values and ResTable_config blobs as aapt2's Item and Configuration
 * protobuf messages through proto::Writer. primitiveItem covers every non-string value type; the
 * table converter handles strings itself and calls stringItem for plain ones. configuration first
 * refuses configurations with bytes or bits the message cannot hold, then localeTag builds the
 * locale tag. After that, each qualifier is written as a plain number or mapped to the message's
 * enum numbering. A zero qualifier writes nothing, which matches the proto3 default of unset.
 */
#include "bundle/proto_values.h"

#include "res/res_config.h"

#include <cstdio>

namespace apkweld {
namespace aab {

using namespace res;

namespace {

// Fields of aapt2's Primitive, by Res_value type.
enum PrimitiveField : std::uint32_t {
    kPrimNull = 1,
    kPrimEmpty = 2,
    kPrimFloat = 3,
    kPrimIntDecimal = 6,
    kPrimIntHex = 7,
    kPrimBoolean = 8,
    kPrimArgb8 = 9,
    kPrimRgb8 = 10,
    kPrimArgb4 = 11,
    kPrimRgb4 = 12,
    kPrimDimension = 13,
    kPrimFraction = 14
};

constexpr std::uint8_t kTypeDynamicReference = 0x07;
constexpr std::uint8_t kTypeDynamicAttribute = 0x08;
constexpr std::uint32_t kDataNullEmpty = 1;

// Reference: type (0 plain, 1 theme attribute), id, is_dynamic.
proto::Writer reference(bool attribute, std::uint32_t id, bool dynamic) {
    proto::Writer r;
    if (attribute) r.varint(1, 1);
    if (id) r.varint(2, id);
    if (dynamic) {
        proto::Writer flag;
        flag.boolean(1, true);
        r.message(5, flag);
    }
    return r;
}

// At least two hex digits with a 0x prefix, used only in error texts.
std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02x", v);
    return buf;
}

// A language or region of two bytes: two letters, or three packed in 15
// bits (ResTable_config::packLanguageOrRegion).
std::string unpack(unsigned a, unsigned b, char base) {
    // Two zero bytes mean the part is absent and give an empty string.
    if (a == 0 && b == 0) return {};
    // With the high bit of the first byte clear, both bytes are ASCII letters used as they are.
    if (!(a & 0x80)) {
        std::string s{static_cast<char>(a), static_cast<char>(b)};
        return s;
    }
    // Three 5-bit offsets from base. Worked example with base a for "fil": the bytes 0xad, 0x05
    // give first 5 (f), second (0>>5)|(1<<3) = 8 (i) and third 0x2c>>2 = 11 (l).
    const unsigned first = b & 0x1f, second = ((b & 0xe0) >> 5) | ((a & 0x03) << 3),
                   third = (a & 0x7c) >> 2;
    return {static_cast<char>(base + first), static_cast<char>(base + second),
            static_cast<char>(base + third)};
}

// Reads up to length bytes starting at from, stopping at the first zero byte, for the NUL-padded
// script and variant fields.
std::string text(const ConfigView &c, std::size_t from, std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length && c.u8(from + i); ++i) s += static_cast<char>(c.u8(from + i));
    return s;
}

} // namespace

bool primitiveItem(const ResValue &v, proto::Writer &item, std::string &error) {
    proto::Writer prim;
    switch (v.type) {
    case kTypeReference:
    case kTypeAttribute:
    case kTypeDynamicReference:
    case kTypeDynamicAttribute: {
        // The two dynamic types count as the plain reference and attribute kinds, with is_dynamic
        // set on top.
        const bool attribute = v.type == kTypeAttribute || v.type == kTypeDynamicAttribute;
        const bool dynamic = v.type == kTypeDynamicReference || v.type == kTypeDynamicAttribute;
        item.message(kItemRef, reference(attribute, v.data, dynamic));
        return true;
    }
    case kTypeNull:
        // Null data 0 is an undefined value and 1 is an explicitly empty one. Any other data has
        // no Primitive form.
        if (v.data > kDataNullEmpty) {
            error = "a null value with data " + hex(v.data);
            return false;
        }
        prim.emptyMessage(v.data == kDataNullEmpty ? kPrimEmpty : kPrimNull);
        break;
    // The float is written from its raw 32 bits, so the value is carried bit for bit.
    case kTypeFloat: prim.floatBits(kPrimFloat, v.data); break;
    case kTypeDimension: prim.varint(kPrimDimension, v.data); break;
    case kTypeFraction: prim.varint(kPrimFraction, v.data); break;
    // Decimal ints go through int32, so negative values keep their sign. The other kinds are
    // written as unsigned varints of the raw data.
    case kTypeIntDec: prim.int32(kPrimIntDecimal, static_cast<std::int32_t>(v.data)); break;
    case kTypeIntHex: prim.varint(kPrimIntHex, v.data); break;
    case kTypeBoolean: prim.boolean(kPrimBoolean, v.data != 0); break;
    case kTypeArgb8: prim.varint(kPrimArgb8, v.data); break;
    case kTypeRgb8: prim.varint(kPrimRgb8, v.data); break;
    case kTypeArgb4: prim.varint(kPrimArgb4, v.data); break;
    case kTypeRgb4: prim.varint(kPrimRgb4, v.data); break;
    // This includes kTypeString; strings must be written by the caller from the pool.
    default:
        error = "a value of type " + hex(v.type);
        return false;
    }
    // A boolean keeps only its truth: aapt2 writes true back as 0xffffffff,
    // as aapt stores it.
    item.message(kItemPrim, prim);
    return true;
}

proto::Writer stringItem(const std::string &text) {
    proto::Writer str, item;
    str.string(1, text);
    item.message(kItemStr, str);
    return item;
}

bool localeTag(const Bytes &bytes, std::string &tag) {
    const ConfigView c(bytes);
    tag.clear();
    // Three-letter languages are packed as offsets from a and three-digit regions as offsets from
    // 0.
    const std::string language = unpack(c.u8(kLanguage), c.u8(kLanguage + 1), 'a');
    const std::string region = unpack(c.u8(kCountry), c.u8(kCountry + 1), '0');
    const std::string script = text(c, kLocaleScript, 4);
    const std::string variant = text(c, kLocaleVariant, 8);
    // A nonzero numbering system cannot be written, so the tag is refused.
    if (!c.zero(kNumberingSystem, kNumberingSystem + 8)) return false;
    // With no language, the configuration is accepted only when the region, script and variant are
    // empty too, giving the empty tag. A region without a language is refused.
    if (language.empty()) return region.empty() && script.empty() && variant.empty();
    tag = language;
    // A script the platform worked out itself was never in the folder name.
    if (!script.empty() && !c.u8(kScriptWasComputed)) tag += "-" + script;
    if (!region.empty()) tag += "-" + region;
    if (!variant.empty()) tag += "-" + variant;
    return true;
}

bool configuration(const Bytes &bytes, proto::Writer &out, std::string &error) {
    const ConfigView c(bytes);
    // A configuration shorter than 28 bytes is refused before any field is read.
    if (c.size() < 28) {
        error = "a configuration of " + std::to_string(c.size()) + " bytes";
        return false;
    }
    // Refuses a nonzero minor version, nonzero padding, any byte from kKnownEnd on, and the high
    // four input bits, because the message has no field for them.
    if (c.u16(kMinorVersion) || !c.zero(kScreenConfigPad, kScreenConfigPad + 2) ||
        !c.zero(kKnownEnd, c.size()) || (c.u8(kInputFlags) & 0xf0)) {
        error = "a configuration with qualifiers the bundle format has no field for";
        return false;
    }
    std::string locale;
    if (!localeTag(bytes, locale)) {
        error = "a configuration with a locale numbering system";
        return false;
    }
    auto field = [&out](std::uint32_t number, unsigned value) {
        if (value) out.varint(number, value);
    };
    // An enum of the bundle form from qualifier bits: `values` lists the
    // stored value of each enum value 1, 2, 3...
    auto mapped = [&](std::uint32_t number, unsigned stored,
                      std::initializer_list<unsigned> values) {
        // For example, layout & 0xc0 of 0x80 matches the second listed value and writes enum 2. A
        // stored value missing from the list fails and names the field number.
        if (!stored) return true;
        unsigned e = 1;
        for (unsigned v : values) {
            if (v == stored) {
                out.varint(number, e);
                return true;
            }
            ++e;
        }
        error = "a configuration qualifier " + std::to_string(number) + " of value " +
                hex(stored);
        return false;
    };
    field(1, c.u16(kMcc));
    field(2, c.u16(kMnc));
    if (!locale.empty()) out.string(3, locale);
    const unsigned layout = c.u8(kScreenLayout), layout2 = c.u8(kScreenLayout2);
    const unsigned ui = c.u8(kUiMode), colour = c.u8(kColorMode), input = c.u8(kInputFlags);
    // Every mapped call after this one is chained with &&, so only the first failure runs and sets
    // error. The plain fields are still written after a failure, but false is returned.
    bool ok = mapped(4, layout & 0xc0, {0x40, 0x80});
    field(5, c.u16(kScreenWidth));
    field(6, c.u16(kScreenHeight));
    field(7, c.u16(kWidthDp));
    field(8, c.u16(kHeightDp));
    field(9, c.u16(kSmallestWidthDp));
    ok = ok && mapped(10, layout & 0x0f, {1, 2, 3, 4});
    ok = ok && mapped(11, layout & 0x30, {0x20, 0x10}); // long, notlong
    ok = ok && mapped(12, layout2 & 0x03, {2, 1});      // round, notround
    ok = ok && mapped(13, colour & 0x03, {2, 1});       // widecg, nowidecg
    ok = ok && mapped(14, colour & 0x0c, {0x8, 0x4});   // highdr, lowdr
    ok = ok && mapped(15, c.u8(kOrientation), {1, 2, 3});
    ok = ok && mapped(16, ui & 0x0f, {1, 2, 3, 4, 5, 6, 7});
    ok = ok && mapped(17, ui & 0x30, {0x20, 0x10}); // night, notnight
    field(18, c.u16(kDensity));
    ok = ok && mapped(19, c.u8(kTouchscreen), {1, 2, 3});
    ok = ok && mapped(20, input & 0x03, {1, 2, 3});
    ok = ok && mapped(21, c.u8(kKeyboard), {1, 2, 3});
    ok = ok && mapped(22, input & 0x0c, {0x4, 0x8});
    ok = ok && mapped(23, c.u8(kNavigation), {1, 2, 3, 4});
    field(24, c.u16(kSdkVersion));
    // Bits left outside the masks read above are refused, and only after every mapping has passed,
    // so an earlier error text is kept.
    if (ok && ((layout2 & ~0x03u) || (colour & ~0x0fu) || (ui & ~0x3fu))) {
        error = "a configuration with qualifier bits the bundle format has no field for";
        ok = false;
    }
    return ok;
}

} // namespace aab
} // namespace apkweld
