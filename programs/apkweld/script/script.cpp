/*
 * Turns the text of a build script into a Script. parseScript drops a UTF-8 byte order mark and
 * copies the text into a zero-ended buffer that rapidxml parses in place. A LineTable built over
 * the same bytes maps any node's name pointer back to a line. Reader::convert walks each element
 * recursively and checks its name, attributes, text and children against the vocabulary table,
 * stopping at the first error. The top level takes set_local_folder and a single use_base_apk
 * whose children become the edits, and each message names its line as " (line N)".
 */
#include "script/script.h"

#include "common/app_identity.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <map>

namespace apkweld {

// Returns the first attribute with that key. A present but empty attribute looks the same as a
// missing one here, so use has() where the two must be told apart.
std::string ScriptElement::attr(const std::string &key) const {
    for (const auto &[k, v] : attributes)
        if (k == key) return v;
    return {};
}

bool ScriptElement::has(const std::string &key) const {
    for (const auto &a : attributes)
        if (a.first == key) return true;
    return false;
}

namespace {

// An attribute in neither list is rejected, and each required one must appear; children names the
// elements allowed directly inside.
struct Vocabulary {
    std::vector<std::string> required;
    std::vector<std::string> optional;
    std::vector<std::string> children; // element names allowed inside
};

const std::map<std::string, Vocabulary> &vocabulary() {
    // The elements allowed directly inside use_base_apk, in any number and order.
    static const std::vector<std::string> edits{
        "delete_folder",   "delete_file",       "copy_file",  "encrypt_file",
        "set_app_icon",    "modify_xml_values", "modify_xml", "modify_manifest",
        "change_package",  "sign_with"};
    // A function-local static, built once on first use. A name missing from this map is an unknown
    // element wherever it stands.
    static const std::map<std::string, Vocabulary> v{
        {"set_local_folder", {{"path"}, {}, {}}},
        {"use_base_apk", {{"source", "target"}, {}, edits}},
        {"delete_folder", {{"source"}, {}, {}}},
        {"delete_file", {{"source"}, {}, {}}},
        {"copy_file", {{"source", "target"}, {}, {}}},
        {"encrypt_file", {{"source", "password"}, {}, {}}},
        {"set_app_icon", {{"source"}, {}, {}}},
        {"modify_xml_values", {{"type"}, {}, {"set_xml_value"}}},
        {"set_xml_value", {{"name"}, {"value"}, {"item"}}},
        {"item", {{}, {}, {}}},
        {"modify_xml", {{"source"}, {}, {"set_attribute_value"}}},
        {"modify_manifest",
         {{}, {}, {"set_attribute_value", "reset_permissions", "add_permission", "remove_tag"}}},
        {"set_attribute_value", {{"tag", "attribute", "value"}, {}, {}}},
        {"reset_permissions", {{}, {}, {}}},
        {"add_permission", {{"name"}, {}, {}}},
        {"remove_tag", {{"tag", "contains"}, {}, {}}},
        {"change_package", {{"old", "new"}, {}, {}}},
        {"sign_with", {{"certificate", "password"}, {"alias"}, {}}},
    };
    return v;
}

// The accepted values of modify_xml_values' type attribute, checked only after its children have
// passed.
const std::vector<std::string> kValueTypes{"string", "bool", "array", "color", "integer"};

// Where each line starts, so that the line of any place in the script is
// found by a search instead of by counting from the start every time (a
// script lists thousands of files).
class LineTable {
  public:
    // `base` must point at a byte-for-byte copy of `text`, so an offset into either names the same
    // character.
    LineTable(const std::string &text, const char *base) : base_(base), size_(text.size()) {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') breaks_.push_back(i);
    }
    // The 1-based line of a place in the parsed buffer; 0 when outside it.
    int lineAt(const char *where) const {
        // base_ + size_ is allowed because it is the buffer's terminating zero, where a parse
        // error at the end points.
        if (!where || where < base_ || where > base_ + size_) return 0;
        const size_t offset = static_cast<size_t>(where - base_);
        return 1 + static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) -
                                    breaks_.begin());
    }

  private:
    const char *base_;
    size_t size_;
    std::vector<size_t> breaks_; // offsets of the line breaks, ascending
};

// Only XML white space counts; a length of zero is blank.
bool isBlank(const char *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') return false;
    return true;
}

// The same suffix as the public at(ScriptElement), for a bare line number.
std::string at(int line) { return " (line " + std::to_string(line) + ")"; }

class Reader {
  public:
    explicit Reader(const LineTable &lines) : lines_(lines) {}

    // Converts one element and its children, checking them; false on error.
    bool convert(rapidxml::xml_node<> *node, ScriptElement &out, std::string &error) {
        // Names point into the parsed buffer, so their address also gives the element's line.
        out.name.assign(node->name(), node->name_size());
        out.line = lineAt(node->name());
        auto it = vocabulary().find(out.name);
        if (it == vocabulary().end()) {
            error = "Unknown element <" + out.name + ">" + at(out.line);
            return false;
        }
        const Vocabulary &voc = it->second;
        for (auto *a = node->first_attribute(); a; a = a->next_attribute()) {
            std::string key(a->name(), a->name_size());
            // A key listed in both lists counts twice, which is still true.
            bool known = std::count(voc.required.begin(), voc.required.end(), key) +
                         std::count(voc.optional.begin(), voc.optional.end(), key);
            if (!known) {
                error = "Unknown attribute " + key + " of <" + out.name + ">" + at(out.line);
                return false;
            }
            // Attributes keep document order, which is the order attr() searches.
            out.attributes.emplace_back(key, std::string(a->value(), a->value_size()));
        }
        // Checked after all attributes are read, so order in the tag does not matter.
        for (const auto &key : voc.required)
            if (!out.has(key)) {
                error = "<" + out.name + "> needs the attribute " + key + at(out.line);
                return false;
            }
        for (auto *c = node->first_node(); c; c = c->next_sibling()) {
            // Inside <item> all text, white space included, is joined as the value. Anywhere else
            // text that is only white space is skipped, and other text is an error at the line of
            // its first non-blank character.
            if (c->type() == rapidxml::node_data || c->type() == rapidxml::node_cdata) {
                if (out.name == "item") {
                    out.text.append(c->value(), c->value_size());
                    continue;
                }
                if (isBlank(c->value(), c->value_size())) continue;
                const char *p = c->value();
                while (isBlank(p, 1)) ++p;
                error = "Unexpected text inside <" + out.name + ">" + at(lineAt(p));
                return false;
            }
            // Node types other than elements, text and CDATA are passed over.
            if (c->type() != rapidxml::node_element) continue;
            std::string childName(c->name(), c->name_size());
            // A child outside the allowed list is either a name the vocabulary lacks or a known
            // element in the wrong parent, and the message tells which.
            if (std::find(voc.children.begin(), voc.children.end(), childName) ==
                voc.children.end()) {
                int line = lineAt(c->name());
                if (!vocabulary().count(childName))
                    error = "Unknown element <" + childName + ">" + at(line);
                else
                    error = "<" + childName + "> cannot stand inside <" + out.name + ">" + at(line);
                return false;
            }
            out.children.emplace_back();
            // Depth first: the first error anywhere below ends the whole conversion.
            if (!convert(c, out.children.back(), error)) return false;
        }
        // The app folder names the app's folder on the device storage and in
        // the package: one plain folder name, never a path that climbs out.
        if (out.name == "set_xml_value" && out.attr("name") == "app_path" &&
            !tansy::isPlainFolderName(out.attr("value"))) {
            error = "The app folder \"" + out.attr("value") +
                    "\" is not one plain folder name (no \\ / : * ? \" < > |, not . or .., not "
                    "a device name such as CON)" +
                    at(out.line) +
                    ". Change it in the advanced settings to a simple name such as MyGame, then "
                    "build again";
            return false;
        }
        // Runs after the children, so an error inside them is reported first.
        if (out.name == "modify_xml_values") {
            std::string type = out.attr("type");
            if (std::find(kValueTypes.begin(), kValueTypes.end(), type) == kValueTypes.end()) {
                error = "Unknown value type \"" + type + "\" of <modify_xml_values>" + at(out.line);
                return false;
            }
        }
        return true;
    }

  private:
    int lineAt(const char *where) const { return lines_.lineAt(where); }
    const LineTable &lines_;
};

} // namespace

ScriptResult parseScript(const std::string &input) {
    ScriptResult result;
    std::string text = input;
    // A shorter input compares unequal and is kept as it is. The mark holds no line break, so line
    // numbers are unchanged.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    // rapidxml writes into the buffer it parses and needs the trailing zero. Every value is copied
    // out into ScriptElement, so nothing points into the buffer after return.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');

    // The table reads `text` but is based at the buffer, which holds the same bytes at the same
    // offsets.
    const LineTable lines(text, buffer.data());
    rapidxml::xml_document<> doc;
    try {
        doc.parse<rapidxml::parse_default>(buffer.data());
    } catch (const rapidxml::parse_error &e) {
        result.error = std::string("The build script is not valid XML: ") + e.what() +
                       at(lines.lineAt(e.where<char>()));
        return result;
    }

    Reader reader(lines);
    bool haveBase = false;
    // Only top-level elements are converted; other top-level nodes are passed over.
    for (auto *node = doc.first_node(); node; node = node->next_sibling()) {
        if (node->type() == rapidxml::node_data && isBlank(node->value(), node->value_size()))
            continue;
        if (node->type() != rapidxml::node_element) continue;
        ScriptElement element;
        if (!reader.convert(node, element, result.error)) return result;
        // May appear any number of times, before or after use_base_apk; the last path wins.
        if (element.name == "set_local_folder") {
            result.script.localFolder = element.attr("path");
        } else if (element.name == "use_base_apk") {
            // A second base element is an error, not a replacement.
            if (haveBase) {
                result.error = "The script holds a second <use_base_apk>" + at(element.line);
                return result;
            }
            haveBase = true;
            result.script.baseApk = element.attr("source");
            result.script.targetApk = element.attr("target");
            result.script.baseLine = element.line;
            // The edits run in document order.
            result.script.edits = std::move(element.children);
        } else {
            result.error = "<" + element.name + "> must stand inside <use_base_apk>" +
                           at(element.line);
            return result;
        }
    }
    // There is no element to point at, so this message carries no line.
    if (!haveBase) {
        result.error = "The script has no <use_base_apk> element";
        return result;
    }
    result.ok = true;
    return result;
}

// The line is the one recorded from the element's name by the Reader.
std::string at(const ScriptElement &e) { return " (line " + std::to_string(e.line) + ")"; }

} // namespace apkweld
