// Values as aapt compiles them, for the native engine: the text a script
// element gives becomes the same typed value aapt makes of what the apktool
// route writes into the decoded files. Where aapt's rules are subtle (a
// number that may become a float, an escape sequence in an attribute) the
// value is refused as unsupported rather than guessed.
#pragma once

#include "res/res_chunk.h"

#include <string>

namespace apkweld {

// The formats an attribute accepts (ResTable_map type bits).
namespace format {
inline constexpr std::uint32_t kReference = 1u << 0;
inline constexpr std::uint32_t kString = 1u << 1;
inline constexpr std::uint32_t kInteger = 1u << 2;
inline constexpr std::uint32_t kBoolean = 1u << 3;
inline constexpr std::uint32_t kColor = 1u << 4;
inline constexpr std::uint32_t kFloat = 1u << 5;
inline constexpr std::uint32_t kDimension = 1u << 6;
inline constexpr std::uint32_t kFraction = 1u << 7;
} // namespace format

// An attribute of the android namespace that the native engine can set.
struct AndroidAttribute {
    const char *name;
    std::uint32_t id;
    std::uint32_t formats;
};
// Null for an attribute missing from the table (an enum or flags
// attribute, or one no script of ours sets).
const AndroidAttribute *androidAttribute(const std::string &name);

inline constexpr const char *kAndroidNamespace = "http://schemas.android.com/apk/res/android";

enum class Typed { Value, String, Unsupported };

// An attribute value of set_attribute_value as aapt types what the apktool
// route writes: a typed value (boolean, integer, colour), or a string
// (`text`, as aapt stores it), or unsupported.
Typed typeAttributeValue(const std::string &value, std::uint32_t formats, ResValue &out,
                         std::string &text);

// The string aapt stores for a <string> (or string-array item) that the
// apktool route writes for `value`: runs of blanks become one, blanks at
// either end go, line breaks and tabs stay. False when aapt would refuse it
// (several unnumbered substitutions such as "%d %s").
bool aaptStringValue(const std::string &value, std::string &out);
// <bool>, <integer>, <color> and integer-array items; false when aapt would
// not take the text as one.
bool aaptBool(const std::string &text, ResValue &out);
bool aaptInteger(const std::string &text, ResValue &out);
bool aaptColor(const std::string &text, ResValue &out);

} // namespace apkweld
