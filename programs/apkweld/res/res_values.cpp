/*
 * Turns attribute and resource text into the typed values aapt would compile it to, or into string
 * text, and refuses input whose compiled form it cannot settle. typeAttributeValue first
 * normalises an attribute's text the way an XML parser does. It then tries the attribute's formats
 * in a fixed order: escaped references as strings, colours, booleans, integers, and string last.
 * kAttributes supplies those formats for the framework attributes, found by name through
 * androidAttribute. aaptStringValue folds blanks for string values, and the aapt* helpers read
 * single values with the surrounding blanks trimmed.
 */
#include "res/res_values.h"

#include <cstring>

namespace apkweld {

using namespace res;

namespace {

using namespace format;

// The attributes scripts set, and those an edit of the manifest may meet,
// with their ids and formats in the framework.
constexpr AndroidAttribute kAttributes[] = {
    {"theme", 0x01010000, kReference},
    {"label", 0x01010001, kReference | kString},
    {"icon", 0x01010002, kReference},
    {"name", 0x01010003, kString},
    {"permission", 0x01010006, kString},
    {"persistent", 0x0101000d, kBoolean},
    {"enabled", 0x0101000e, kBoolean},
    {"debuggable", 0x0101000f, kBoolean},
    {"exported", 0x01010010, kBoolean},
    {"process", 0x01010011, kString},
    {"taskAffinity", 0x01010012, kString},
    {"value", 0x01010024, kString | kInteger | kBoolean | kColor | kFloat},
    {"resource", 0x01010025, kReference},
    {"mimeType", 0x01010026, kString},
    {"scheme", 0x01010027, kString},
    {"host", 0x01010028, kString},
    {"port", 0x01010029, kString},
    {"path", 0x0101002a, kString},
    {"pathPrefix", 0x0101002b, kString},
    {"pathPattern", 0x0101002c, kString},
    {"title", 0x010101e1, kString},
    {"key", 0x010101e8, kString},
    {"summary", 0x010101e9, kString},
    {"defaultValue", 0x010101ed, kString | kBoolean | kInteger | kReference | kFloat},
    {"targetActivity", 0x01010202, kString},
    {"minSdkVersion", 0x0101020c, kInteger | kString},
    {"versionCode", 0x0101021b, kInteger},
    {"versionName", 0x0101021c, kString},
    {"targetSdkVersion", 0x01010270, kInteger | kString},
    {"maxSdkVersion", 0x01010271, kInteger},
    {"allowBackup", 0x01010280, kBoolean},
    {"roundIcon", 0x0101052c, kReference},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trim(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole number written plainly: decimal with an optional minus (within
// 32 bits, signed) or hexadecimal after 0x (within 32 bits).
bool plainInteger(const std::string &s, ResValue &out) {
    // Hex needs a lowercase "0x" and at least one digit. The running value is checked after each
    // digit, so "0x100000000" fails as soon as it passes 32 bits.
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x') {
        unsigned long long v = 0;
        for (std::size_t i = 2; i < s.size(); ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned>(d);
            if (v > 0xffffffffull) return false;
        }
        out.type = kTypeIntHex;
        out.data = static_cast<std::uint32_t>(v);
        return true;
    }
    // A leading '+' is not accepted, and an empty string or a lone "-" fails at the next check.
    const bool negative = !s.empty() && s[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (first >= s.size()) return false;
    long long v = 0;
    for (std::size_t i = first; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // The bound 0x80000000 lets "-2147483648" through, stored as 0x80000000 after negation.
        // For a positive number, the test after the loop lowers the limit to 0x7fffffff.
        if (v > 0x80000000ll) return false;
    }
    if (!negative && v > 0x7fffffffll) return false;
    out.type = kTypeIntDec;
    out.data = static_cast<std::uint32_t>(negative ? -v : v);
    return true;
}

bool plainBool(const std::string &s, ResValue &out) {
    // The type is written before the text is checked, so out is only meaningful when true is
    // returned.
    out.type = kTypeBoolean;
    if (s == "true" || s == "TRUE" || s == "True") {
        // True is stored as all ones and false as zero. Only the three spellings listed are read,
        // so "yes" or "tRUE" fails.
        out.data = 0xffffffffu;
        return true;
    }
    if (s == "false" || s == "FALSE" || s == "False") {
        out.data = 0;
        return true;
    }
    return false;
}

// Text aapt may read as a number of some kind (a float, a dimension).
bool numberLike(const std::string &s) {
    const std::string t = trim(s);
    // Only the first non-blank character is looked at: "1.5", "-3dp" and ".5" all count, while
    // "abc1" does not.
    return !t.empty() && std::strchr("0123456789+-.", t[0]) != nullptr;
}

// Several unnumbered substitutions ("%d of %d") make aapt stop: it cannot
// know their order in a translation.
bool ambiguousFormat(const std::string &s) {
    int args = 0;
    bool unnumbered = false;
    // Each '%' starts a substitution except "%%" and "%n". A substitution is numbered when digits
    // followed by '$' come right after the '%'. "%d of %d" has two unnumbered ones and gives true,
    // while "%1$d of %2$d" and a single "%d" give false. A '%' at the very end stops the scan.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        if (++i >= s.size()) break;
        if (s[i] == '%' || s[i] == 'n') continue;
        ++args;
        std::size_t j = i;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j >= s.size() || s[j] != '$') unnumbered = true;
    }
    return args > 1 && unnumbered;
}

} // namespace

// Linear search over kAttributes by exact name; null for a name not in the table.
const AndroidAttribute *androidAttribute(const std::string &name) {
    for (const auto &a : kAttributes)
        if (name == a.name) return &a;
    return nullptr;
}

Typed typeAttributeValue(const std::string &value, std::uint32_t formats, ResValue &out,
                         std::string &text) {
    // What the XML parser makes of the attribute: line ends and tabs become
    // spaces.
    std::string s;
    // A CR LF pair becomes one space: the CR is dropped and the LF turned into a space.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n' || c == '\t') {
            s += ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '\\') {
            // Not a character XML allows, or an escape aapt would read.
            return Typed::Unsupported;
        } else {
            s += c;
        }
    }
    const bool string = (formats & kString) != 0;
    // A leading "@" or "?" is escaped by the apktool route: a string, never
    // a reference.
    if (!s.empty() && (s[0] == '@' || s[0] == '?')) {
        // text receives the normalised value even when the attribute takes no strings and
        // Unsupported is returned.
        text = s;
        return string ? Typed::String : Typed::Unsupported;
    }
    // aaptColor trims blanks itself, so the trim comparison is what refuses " #fff" or "#fff "
    // here. When the attribute allows colours, a '#' value that is not a colour is Unsupported
    // rather than a string.
    if (!s.empty() && s[0] == '#' && (formats & kColor))
        return aaptColor(s, out) && trim(s) == s ? Typed::Value : Typed::Unsupported;
    // Booleans are tried before integers, and both before the string fallback. For the "value"
    // attribute, "true" becomes a boolean and "12" a decimal integer rather than strings.
    if ((formats & kBoolean) && plainBool(s, out)) return Typed::Value;
    if ((formats & kInteger) && plainInteger(s, out)) return Typed::Value;
    // Text that looks numeric but did not parse as a plain integer, such as "1.5", is refused when
    // the attribute takes any numeric kind, since no float or dimension is built here. For a
    // string-only attribute the same text stays a string.
    if (numberLike(s) && (formats & (kInteger | kFloat | kDimension | kFraction)))
        return Typed::Unsupported;
    if (!string) return Typed::Unsupported;
    text = s;
    return Typed::String;
}

// Runs of spaces collapse to one, leading and trailing spaces vanish and CRs are dropped: "  a   b
// " gives "a b". Newlines and tabs are kept, and any other control character fails.
bool aaptStringValue(const std::string &value, std::string &out) {
    // The apktool route escapes line breaks and tabs (they stay) and lets
    // aapt fold the other blanks.
    out.clear();
    bool space = false;
    for (char c : value) {
        if (c == '\r') continue;
        if (c == ' ') {
            // A space seen before any text leaves space false, which drops leading spaces. A
            // pending space is only written before the next character, which drops trailing ones.
            space = !out.empty();
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') return false;
        if (space) out += ' ';
        space = false;
        out += c;
    }
    // Even well-formed text fails when it holds several substitutions and at least one is
    // unnumbered.
    return !ambiguousFormat(out);
}

bool aaptBool(const std::string &text, ResValue &out) { return plainBool(trim(text), out); }

bool aaptInteger(const std::string &text, ResValue &out) { return plainInteger(trim(text), out); }

bool aaptColor(const std::string &text, ResValue &out) {
    const std::string s = trim(text);
    if (s.empty() || s[0] != '#') return false;
    std::uint32_t v = 0;
    // Every character after '#' must be a hex digit. The digit count then picks the form, and any
    // count other than 3, 4, 6 or 8 fails.
    for (std::size_t i = 1; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    // Short forms double each digit, since 0xf times 0x11 is 0xff. "#f80" gives 0xffff8800 as an
    // RGB4 value, with alpha set to 0xff for the forms that have none.
    auto twice = [](std::uint32_t nibble) { return nibble * 0x11; };
    switch (s.size() - 1) {
    case 3:
        out.type = kTypeRgb4;
        out.data = 0xff000000u | (twice((v >> 8) & 0xf) << 16) | (twice((v >> 4) & 0xf) << 8) |
                   twice(v & 0xf);
        return true;
    case 4:
        out.type = kTypeArgb4;
        out.data = (twice((v >> 12) & 0xf) << 24) | (twice((v >> 8) & 0xf) << 16) |
                   (twice((v >> 4) & 0xf) << 8) | twice(v & 0xf);
        return true;
    case 6:
        out.type = kTypeRgb8;
        out.data = 0xff000000u | v;
        return true;
    // Eight digits are stored as they are, so "#80ff0000" keeps alpha 0x80.
    case 8:
        out.type = kTypeArgb8;
        out.data = v;
        return true;
    }
    return false;
}

} // namespace apkweld
