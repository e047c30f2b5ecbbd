/*
 * Renders an APK's binary resources and a bundle's protobuf resources as the same line-based text
 * so tests can compare them as strings. Bundle bytes go through the protoc tool (protocDecode),
 * and its text output is parsed into a TextNode tree (parseText). The xmlText and tableText pairs
 * then walk either the AXML/ARSC objects or that tree, turning each value into one shared form:
 * primitiveText and apkValue on the APK side, itemText and bundleCompound on the bundle side.
 * Table lines are sorted before joining, so the order in which either side stores packages, types
 * or configs does not affect the result.
 */
#include "apkweld_bundle_support.h"

#include "apkweld_e2e_support.h"
#include "res/res_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace apkweld_bundle {

using namespace apkweld;

// Linear scan returning the first child with key k, or nullptr when none matches; repeated keys
// need all().
const TextNode *TextNode::child(const std::string &k) const {
    for (const auto &c : children)
        if (c.key == k) return &c;
    return nullptr;
}

// Pointers refer to this node's own children, so they stay valid only while that vector is not
// modified.
std::vector<const TextNode *> TextNode::all(const std::string &k) const {
    std::vector<const TextNode *> out;
    for (const auto &c : children)
        if (c.key == k) out.push_back(&c);
    return out;
}

// A missing key gives def; a present key whose value was empty gives the empty string, not def.
std::string TextNode::get(const std::string &k, const std::string &def) const {
    const TextNode *c = child(k);
    return c ? c->value : def;
}

namespace {

// A quoted string of protoc's text format, its C escapes undone.
std::string unquote(const std::string &s) {
    // Assumes s begins and ends with a quote: the loop skips index 0 and stops before the last
    // character. For "a\101" in quotes (size 7), 'a' is copied, then the octal digits at 3..5 give
    // 65, so 'A' is appended.
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Consumes the character after the backslash; the octal branch below re-reads it as its
        // first digit.
        const char c = s[++i];
        if (c >= '0' && c <= '7') {
            int v = 0, n = 0;
            while (n < 3 && i < s.size() - 1 && s[i] >= '0' && s[i] <= '7') v = v * 8 + (s[i++] - '0'), ++n;
            // The octal loop leaves i one past its last digit, and the for loop's ++i would skip
            // one more.
            --i;
            out += static_cast<char>(v);
        } else if (c == 'x') {
            int v = 0;
            // Hex digits are read until a non-hex character or the closing quote, and each is
            // added into v, so the result is truncated to one char.
            while (i + 1 < s.size() - 1 && std::isxdigit(static_cast<unsigned char>(s[i + 1])))
                v = v * 16 + std::stoi(std::string(1, s[++i]), nullptr, 16);
            out += static_cast<char>(v);
        } else {
            // Only n, t and r are translated; any other escaped character, such as a quote or
            // backslash, is kept as itself.
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
    }
    return out;
}

// Reads protoc's text format line by line, one field or brace per line: leading spaces are
// dropped, "}" closes a message, "key {" opens one and "key: value" adds a leaf.
TextNode parseText(const std::string &text) {
    TextNode root;
    std::vector<TextNode *> stack{&root};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t a = line.find_first_not_of(' ');
        if (a == std::string::npos) continue;
        line = line.substr(a);
        if (line == "}") {
            // A stray closing brace at the top level is ignored, so root is never popped.
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        TextNode n;
        // A line ending in " {" opens a nested message; the copy is pushed first and the stack
        // then points at the stored child, not at n.
        if (line.size() > 2 && line.compare(line.size() - 2, 2, " {") == 0) {
            n.key = line.substr(0, line.size() - 2);
            stack.back()->children.push_back(n);
            // Only the top node's children vector grows while it is open, so pointers lower in the
            // stack keep pointing at live elements.
            stack.push_back(&stack.back()->children.back());
            continue;
        }
        const std::size_t colon = line.find(": ");
        n.key = line.substr(0, colon);
        // A line without ": " becomes a key with an empty value.
        n.value = colon == std::string::npos ? "" : line.substr(colon + 2);
        // Only quoted values are unescaped; enum names and numbers are kept as protoc printed
        // them.
        if (!n.value.empty() && n.value[0] == '"') n.value = unquote(n.value);
        stack.back()->children.push_back(n);
    }
    return root;
}

std::string hex(std::uint32_t v) {
    char b[16];
    // Eight zero-padded hex digits, so 1 becomes "0x00000001" on both sides of a comparison.
    std::snprintf(b, sizeof b, "0x%08x", v);
    return b;
}

// A typed value of the APK, in the words itemText uses for the bundle's Item.
std::string primitiveText(std::uint8_t type, std::uint32_t data) {
    // The prefixes here match those itemText writes, so an APK value and its bundle Item give
    // equal strings. Types not listed keep their number, as in "type3:…".
    switch (type) {
    case 0x01: return "ref:" + hex(data);
    case 0x02: return "attr-ref:" + hex(data);
    case 0x07: return "dynref:" + hex(data);
    case 0x08: return "dynattr-ref:" + hex(data);
    case 0x00: return data == 1 ? "empty" : "null";
    case 0x04: return "float:" + hex(data);
    case 0x05: return "dim:" + std::to_string(data);
    case 0x06: return "frac:" + std::to_string(data);
    case 0x10: return "int:" + std::to_string(static_cast<std::int32_t>(data));
    case 0x11: return "hex:" + std::to_string(data);
    case 0x12: return std::string("bool:") + (data ? "true" : "false");
    case 0x1c: return "argb8:" + std::to_string(data);
    case 0x1d: return "rgb8:" + std::to_string(data);
    case 0x1e: return "argb4:" + std::to_string(data);
    case 0x1f: return "rgb4:" + std::to_string(data);
    default: return "type" + std::to_string(type) + ":" + std::to_string(data);
    }
}

// The first matching child decides the form, checked in the order ref, str, styled_str, file, id,
// prim; an Item with none of them gives "item?".
std::string itemText(const TextNode &item) {
    if (const TextNode *r = item.child("ref")) {
        const bool attr = r->get("type") == "ATTRIBUTE";
        const bool dyn = r->child("is_dynamic") && r->child("is_dynamic")->get("value") == "true";
        const auto id = static_cast<std::uint32_t>(std::stoul(r->get("id", "0")));
        // A dynamic attribute reference gives "dynattr-ref:", the same spelling primitiveText
        // uses.
        return std::string(dyn ? "dyn" : "") + (attr ? "attr-ref:" : "ref:") + hex(id);
    }
    if (const TextNode *s = item.child("str")) return "s:" + s->get("value");
    if (const TextNode *s = item.child("styled_str")) {
        std::string out = "s:" + s->get("value");
        // Each span becomes "|tag,first,last", with missing bounds defaulting to "0", in the same
        // order apkValue writes APK spans.
        for (const TextNode *span : s->all("span"))
            out += "|" + span->get("tag") + "," + span->get("first_char", "0") + "," +
                   span->get("last_char", "0");
        return out;
    }
    if (const TextNode *f = item.child("file")) return "file:" + f->get("path");
    if (item.child("id")) return "id";
    if (const TextNode *p = item.child("prim")) {
        if (p->child("null_value")) return "null";
        if (p->child("empty_value")) return "empty";
        // A prim must carry exactly one value field to be rendered; anything else collapses to
        // "prim?".
        if (p->children.size() != 1) return "prim?";
        const TextNode &v = p->children.front();
        if (v.key == "float_value") {
            // The decimal text is turned back into IEEE bits so it compares with the APK's raw
            // word, e.g. 1.0 gives float:0x3f800000.
            const float f = std::stof(v.value);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return "float:" + hex(bits);
        }
        static const std::map<std::string, std::string> names = {
            {"dimension_value", "dim"},       {"fraction_value", "frac"},
            {"int_decimal_value", "int"},     {"int_hexadecimal_value", "hex"},
            {"boolean_value", "bool"},        {"color_argb8_value", "argb8"},
            {"color_rgb8_value", "rgb8"},     {"color_argb4_value", "argb4"},
            {"color_rgb4_value", "rgb4"}};
        const auto n = names.find(v.key);
        // Unknown field names are kept verbatim as the prefix, and the value text is kept as
        // protoc printed it.
        return (n == names.end() ? v.key : n->second) + ":" + v.value;
    }
    return "item?";
}

// declared is taken by value: a namespace node adds its pair only for its own subtree, and
// siblings never see each other's declarations.
void xmlLines(const AxmlDocument &doc, const AxmlNode &n, std::vector<std::string> declared,
              const std::string &indent, std::string &out) {
    // Namespace nodes print nothing themselves; their pair is shown under the first element below
    // them.
    if (n.kind == AxmlNode::Kind::Namespace) {
        declared.push_back(doc.string(n.ns) + "=" + doc.string(n.name));
        for (const auto &c : n.children) xmlLines(doc, *c, declared, indent, out);
        return;
    }
    if (n.kind == AxmlNode::Kind::Text) {
        out += indent + "T " + doc.string(n.name) + "\n";
        return;
    }
    out += indent + "E " + (n.ns == res::kNoIndex ? "" : doc.string(n.ns)) + ":" +
           doc.string(n.name) + "\n";
    for (const auto &d : declared) out += indent + " N " + d + "\n";
    for (const AxmlAttribute &a : n.attributes) {
        const std::string value = a.value.type == res::kTypeString
                                      ? "s:" + doc.string(a.value.data)
                                      : primitiveText(a.value.type, a.value.data);
        // A string value is its own raw text; otherwise the attribute's raw string index is used
        // when it has one, else the raw part is empty.
        const std::string raw = a.value.type == res::kTypeString ? doc.string(a.value.data)
                                : a.raw != res::kNoIndex         ? doc.string(a.raw)
                                                                 : "";
        out += indent + " A " + (a.ns == res::kNoIndex ? "" : doc.string(a.ns)) + ":" +
               doc.string(a.name) + "#" + hex(doc.resourceId(a.name)) + " = " + value +
               " (raw " + raw + ")\n";
    }
    // Children start with no declarations, so a pair is printed only on the element directly under
    // its namespace node.
    for (const auto &c : n.children) xmlLines(doc, *c, {}, indent + "  ", out);
}

// Produces the same E/N/A/T line grammar as the AXML walk, for a bundle XmlNode; a node that is
// neither text nor element prints "?".
void xmlLines(const TextNode &node, const std::string &indent, std::string &out) {
    if (node.child("text")) {
        out += indent + "T " + node.get("text") + "\n";
        return;
    }
    const TextNode *e = node.child("element");
    if (!e) {
        out += indent + "?\n";
        return;
    }
    out += indent + "E " + e->get("namespace_uri") + ":" + e->get("name") + "\n";
    for (const TextNode *d : e->all("namespace_declaration"))
        out += indent + " N " + d->get("prefix") + "=" + d->get("uri") + "\n";
    for (const TextNode *a : e->all("attribute")) {
        const TextNode *item = a->child("compiled_item");
        out += indent + " A " + a->get("namespace_uri") + ":" + a->get("name") + "#" +
               hex(static_cast<std::uint32_t>(std::stoul(a->get("resource_id", "0")))) + " = " +
               (item ? itemText(*item) : "none") + " (raw " + a->get("value") + ")\n";
    }
    for (const TextNode *c : e->all("child")) xmlLines(*c, indent + "  ", out);
}

const char *pluralName(std::uint32_t key) {
    static const char *const names[] = {"other", "zero", "one", "two", "few", "many"};
    // Keys 0x01000004..0x01000009 index the table in order, e.g. 0x01000006 gives "one"; anything
    // outside prints "?".
    return key >= 0x01000004 && key <= 0x01000009 ? names[key - 0x01000004] : "?";
}

std::string apkValue(const ArscTable &t, const std::string &type, const ResValue &v) {
    if (v.type != res::kTypeString) {
        // An id entry stored as a boolean with data 0 reads as "id", matching itemText's id form.
        if (type == "id" && v.type == res::kTypeBoolean && v.data == 0) return "id";
        return primitiveText(v.type, v.data);
    }
    const std::string &s = t.strings().at(v.data);
    const auto spans = t.strings().spans(v.data);
    // A string under res/ without spans counts as a file reference unless the type is string, e.g.
    // "res/layout/a.xml" in layout gives "file:res/layout/a.xml".
    if (type != "string" && s.rfind("res/", 0) == 0 && spans.empty()) return "file:" + s;
    std::string out = "s:" + s;
    for (const auto &sp : spans)
        out += "|" + t.strings().at(sp.name) + "," + std::to_string(sp.first) + "," +
               std::to_string(sp.last);
    return out;
}

std::string apkBag(const ArscTable &t, const std::string &type, const ArscEntry &e) {
    std::string out;
    if (type == "attr") {
        std::uint32_t format = 0;
        // Keys other than these three are collected as symbols in map order, in the same
        // "id=type:value" form bundleCompound uses.
        long long mn = INT32_MIN, mx = INT32_MAX;
        std::vector<std::string> symbols;
        for (const auto &[k, v] : e.map) {
            if (k == 0x01000000) format = v.data;
            else if (k == 0x01000001) mn = static_cast<std::int32_t>(v.data);
            else if (k == 0x01000002) mx = static_cast<std::int32_t>(v.data);
            else symbols.push_back(hex(k) + "=" + std::to_string(v.type) + ":" + std::to_string(v.data));
        }
        out = "attrdef format=" + std::to_string(format) + " min=" + std::to_string(mn) +
              " max=" + std::to_string(mx);
        for (const auto &s : symbols) out += " " + s;
        return out;
    }
    if (type == "array") {
        out = "array[";
        for (const auto &kv : e.map) out += apkValue(t, type, kv.second) + ";";
        return out + "]";
    }
    if (type == "plurals") {
        out = "plurals[";
        for (const auto &[k, v] : e.map) out += std::string(pluralName(k)) + "=" + apkValue(t, type, v) + ";";
        return out + "]";
    }
    // Any type other than attr, array or plurals is printed as a style, and its values are
    // rendered as style values whatever the real type name is.
    out = "style parent=" + hex(e.parent) + "[";
    for (const auto &[k, v] : e.map) out += hex(k) + "=" + apkValue(t, "style", v) + ";";
    return out + "]";
}

// Bundle counterpart of apkBag: the compound's first recognised child (attr, array, plural, style)
// gives the same text layout; unset numbers default to "0".
std::string bundleCompound(const TextNode &c) {
    std::string out;
    if (const TextNode *a = c.child("attr")) {
        out = "attrdef format=" + a->get("format_flags", "0") + " min=" + a->get("min_int", "0") +
              " max=" + a->get("max_int", "0");
        for (const TextNode *s : a->all("symbol"))
            out += " " + hex(static_cast<std::uint32_t>(std::stoul(s->child("name") ? s->child("name")->get("id", "0") : "0"))) +
                   "=" + s->get("type", "0") + ":" + s->get("value", "0");
        return out;
    }
    if (const TextNode *a = c.child("array")) {
        out = "array[";
        for (const TextNode *e : a->all("element"))
            out += (e->child("item") ? itemText(*e->child("item")) : "?") + ";";
        return out + "]";
    }
    if (const TextNode *p = c.child("plural")) {
        out = "plurals[";
        for (const TextNode *e : p->all("entry")) {
            std::string arity = e->get("arity", "ZERO");
            // Arity is lower-cased to match pluralName, so ONE becomes "one"; a missing arity
            // counts as "zero".
            std::transform(arity.begin(), arity.end(), arity.begin(), ::tolower);
            out += arity + "=" + (e->child("item") ? itemText(*e->child("item")) : "?") + ";";
        }
        return out + "]";
    }
    if (const TextNode *s = c.child("style")) {
        const TextNode *parent = s->child("parent");
        out = "style parent=" +
              hex(static_cast<std::uint32_t>(std::stoul(parent ? parent->get("id", "0") : "0"))) + "[";
        for (const TextNode *e : s->all("entry"))
            out += hex(static_cast<std::uint32_t>(std::stoul(e->child("key") ? e->child("key")->get("id", "0") : "0"))) +
                   "=" + (e->child("item") ? itemText(*e->child("item")) : "?") + ";";
        return out + "]";
    }
    return "compound?";
}

// The apktool qualifiers of a Configuration as protoc prints it.
std::string qualifiers(const TextNode &c) {
    // Qualifiers are appended in a fixed order, so "en-US", density "480" and sdk_version "21"
    // give "en-rUS-xxhdpi-v21".
    std::vector<std::string> q;
    std::string locale = c.get("locale");
    if (!locale.empty()) {
        const std::size_t dash = locale.find('-');
        q.push_back(dash == std::string::npos ? locale
                                              : locale.substr(0, dash) + "-r" + locale.substr(dash + 1));
    }
    if (c.get("layout_direction") == "LAYOUT_DIRECTION_RTL") q.push_back("ldrtl");
    if (c.get("layout_direction") == "LAYOUT_DIRECTION_LTR") q.push_back("ldltr");
    if (c.child("smallest_screen_width_dp")) q.push_back("sw" + c.get("smallest_screen_width_dp") + "dp");
    if (c.child("screen_width_dp")) q.push_back("w" + c.get("screen_width_dp") + "dp");
    if (c.child("screen_height_dp")) q.push_back("h" + c.get("screen_height_dp") + "dp");
    if (c.get("orientation") == "ORIENTATION_PORT") q.push_back("port");
    if (c.get("orientation") == "ORIENTATION_LAND") q.push_back("land");
    if (c.get("ui_mode_night") == "UI_MODE_NIGHT_NIGHT") q.push_back("night");
    if (c.get("ui_mode_night") == "UI_MODE_NIGHT_NOTNIGHT") q.push_back("notnight");
    if (c.child("density")) {
        static const std::map<std::string, std::string> d = {
            {"120", "ldpi"},    {"160", "mdpi"},    {"213", "tvdpi"},   {"240", "hdpi"},
            {"320", "xhdpi"},   {"480", "xxhdpi"},  {"640", "xxxhdpi"}, {"65534", "anydpi"},
            {"65535", "nodpi"}};
        const auto n = d.find(c.get("density"));
        // Densities outside the table keep their number, e.g. "400" gives "400dpi".
        q.push_back(n == d.end() ? c.get("density") + "dpi" : n->second);
    }
    if (c.child("sdk_version")) q.push_back("v" + c.get("sdk_version"));
    // Any field not handled above is flagged as "?name" so an unexpected qualifier makes the
    // comparison differ instead of vanishing.
    for (const auto &k : c.children)
        if (k.key != "locale" && k.key != "layout_direction" && k.key != "smallest_screen_width_dp" &&
            k.key != "screen_width_dp" && k.key != "screen_height_dp" && k.key != "orientation" &&
            k.key != "ui_mode_night" && k.key != "density" && k.key != "sdk_version")
            q.push_back("?" + k.key);
    std::string out;
    for (const auto &s : q) out += (out.empty() ? "" : "-") + s;
    return out;
}

std::string joinSorted(std::vector<std::string> lines) {
    // Sorting makes both table renderings independent of chunk, type and config order.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto &l : lines) out += l + "\n";
    return out;
}

} // namespace

// type names a protobuf message; text, when non-null, receives protoc's raw output as well as the
// parsed tree.
TextNode protocDecode(const Bytes &data, const std::string &type, const fs::path &work,
                      std::string *text) {
    const fs::path in = work / "protoc.in", out = work / "protoc.out", err = work / "protoc.err";
    writeFile(in, data);
    const std::string protoDir = std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/aab/proto";
    // Messages under android.bundle. come from config.proto, all others from Resources.proto.
    const std::string file = type.rfind("android.bundle.", 0) == 0 ? "config.proto" : "Resources.proto";
    int rc = -1;
    // Paths and names reach the shell as positional parameters $1..$6 after "sh" as $0, so they
    // are never spliced into the script text.
    apkweld_e2e::tool("sh", {"-c", "protoc -I\"$1\" --decode=\"$2\" \"$3\" < \"$4\" > \"$5\" 2> \"$6\"",
                             "sh", protoDir, type, file, in.string(), out.string(), err.string()},
                      &rc);
    const std::string decoded = apkweld_e2e::readText(out);
    // Failures are recorded as test expectations, not thrown, so whatever protoc wrote is still
    // parsed and returned.
    EXPECT_EQ(rc, 0) << type << ": " << apkweld_e2e::readText(err);
    EXPECT_EQ(apkweld_e2e::readText(err), "") << type;
    if (text) *text = decoded;
    return parseText(decoded);
}

// Decodes without a schema and returns the tool's output as text, with no parsing.
std::string protocDecodeRaw(const Bytes &data, const fs::path &work) {
    const fs::path in = work / "raw.in";
    writeFile(in, data);
    int rc = -1;
    const std::string out = apkweld_e2e::tool(
        "sh", {"-c", "protoc --decode_raw < \"$1\"", "sh", in.string()}, &rc);
    EXPECT_EQ(rc, 0) << out;
    return out;
}

std::string xmlText(const AxmlDocument &doc) {
    std::string out;
    // Each root starts with no declarations and no indent.
    for (const auto &n : doc.roots()) xmlLines(doc, *n, {}, "", out);
    return out;
}

std::string xmlText(const TextNode &xmlNode) {
    std::string out;
    xmlLines(xmlNode, "", out);
    return out;
}

// One line per present entry per config: "package type/key#slot [public] [qualifiers] = value",
// where complex entries go through apkBag.
std::string tableText(const ArscTable &t) {
    std::vector<std::string> lines;
    for (const ArscPackage &p : t.packages()) {
        for (const ArscChunk &c : p.chunks) {
            if (c.kind != ArscChunk::Kind::Spec) continue;
            const std::string type = p.typeName(c.spec.id);
            for (const ArscType *tc : p.types(c.spec.id)) {
                std::string q;
                // A config that configQualifiers cannot render is shown as "?" instead of being
                // dropped.
                if (!configQualifiers(tc->config, q)) q = "?";
                for (std::uint32_t id = 0; id < tc->slots.size(); ++id) {
                    const ArscEntry *e = tc->entry(id);
                    if (!e) continue;
                    // Entries beyond the spec's flag array count as not public.
                    const bool pub = id < c.spec.flags.size() && (c.spec.flags[id] & res::kSpecPublic);
                    lines.push_back(p.packageName() + " " + type + "/" + p.keyStrings.at(e->key) +
                                    "#" + std::to_string(id) + (pub ? " public" : "") + " [" + q +
                                    "] = " + (e->complex() ? apkBag(t, type, *e) : apkValue(t, type, e->value)));
                }
            }
        }
    }
    return joinSorted(lines);
}

// Same line layout as the ARSC overload, taken from protoc's text of a ResourceTable; each
// config_value of an entry gives its own line.
std::string tableText(const TextNode &table) {
    std::vector<std::string> lines;
    for (const TextNode *p : table.all("package")) {
        for (const TextNode *type : p->all("type")) {
            for (const TextNode *e : type->all("entry")) {
                const bool pub = e->child("visibility") && e->child("visibility")->get("level") == "PUBLIC";
                // An entry without entry_id shows "?" for its slot.
                const std::string id = e->child("entry_id") ? e->child("entry_id")->get("id", "0") : "?";
                for (const TextNode *cv : e->all("config_value")) {
                    const TextNode *config = cv->child("config");
                    const TextNode *value = cv->child("value");
                    std::string v = "?";
                    // A value with neither item nor compound_value stays "?".
                    if (value && value->child("item")) v = itemText(*value->child("item"));
                    else if (value && value->child("compound_value"))
                        v = bundleCompound(*value->child("compound_value"));
                    lines.push_back(p->get("package_name") + " " + type->get("name") + "/" +
                                    e->get("name") + "#" + id + (pub ? " public" : "") + " [" +
                                    (config ? qualifiers(*config) : "?") + "] = " + v);
                }
            }
        }
    }
    return joinSorted(lines);
}

} // namespace apkweld_bundle
