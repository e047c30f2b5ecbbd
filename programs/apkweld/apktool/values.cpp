#include "apktool/edits.h"
#include "apktool/xml_doc.h"
#include "res/res_values.h"

#include <rapidxml.hpp>

#include <algorithm>

namespace apkweld {

namespace {

std::vector<std::string> tagsFor(const std::string &type) {
    if (type == "array") return {"string-array", "array", "integer-array"};
    return {type};
}

const char *kEmptyValues = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n</resources>\n";

XmlNode *findValue(const XmlFile &file, const std::string &type, const std::string &name) {
    for (auto *c = file.root()->first_node(); c; c = c->next_sibling()) {
        if (c->type() != rapidxml::node_element) continue;
        std::string n;
        if (!XmlFile::attribute(c, "name", n) || n != name) continue;
        for (const auto &tag : tagsFor(type))
            if (XmlFile::name(c) == tag) return c;
    }
    return nullptr;
}

} // namespace

std::string aaptEscape(const std::string &value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': break;
        case '@':
        case '?': out += (i == 0 ? "\\" : "") + std::string(1, c); break;
        default: out += c;
        }
    }
    return xmlEscape(out);
}

namespace {

// Sets one value's element to what the script gives.
void setValueNode(XmlFile &file, XmlNode *node, const std::string &type, const ScriptElement &set) {
    if (type != "array") {
        const std::string &v = set.attr("value");
        file.setText(node, type == "string" ? aaptEscape(v) : xmlEscape(v));
        return;
    }
    std::vector<std::string> items;
    for (const auto &item : set.children) items.push_back(item.text);
    if (items.empty() && set.has("value")) items.push_back(set.attr("value"));
    if (XmlFile::name(node) == "array" && !node->first_node("item") && !items.empty()) {
        // An empty array (apktool decodes it as a plain <array>) takes the
        // kind of the items it gets: integers when every one is a whole
        // number, else strings.
        bool integers = true;
        for (const auto &item : items) {
            ResValue ignored;
            integers = integers && aaptInteger(item, ignored);
        }
        const char *tag = integers ? "integer-array" : "string-array";
        node->name(tag, std::char_traits<char>::length(tag));
    }
    bool strings = XmlFile::name(node) != "integer-array";
    std::string raw;
    for (const auto &item : items)
        raw += "\n        <item>" + (strings ? aaptEscape(item) : xmlEscape(item)) + "</item>";
    if (!raw.empty()) raw += "\n    ";
    file.setText(node, raw);
}

// The values files of the other configurations (values-fr, values-land...)
// that hold values of the type, in a fixed order.
std::vector<fs::path> otherValuesFiles(const fs::path &root, const std::string &type) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto &dir : fs::directory_iterator(root / "res", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.compare(0, 7, "values-") != 0) continue;
        const fs::path file = dir.path() / (type + "s.xml");
        if (fs::is_regular_file(file, ec)) out.push_back(file);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

bool modifyXmlValues(const fs::path &root, const ScriptElement &e, std::string &error) {
    const std::string type = e.attr("type");
    const fs::path path = root / "res" / "values" / (type + "s.xml");
    std::error_code ec;
    if (!fs::exists(path, ec) && !writeFile(path, kEmptyValues)) {
        error = writeFailure(path);
        return false;
    }
    XmlFile file;
    if (!file.load(path, error)) return false;

    for (const auto &set : e.children) {
        const std::string name = set.attr("name");
        if (type != "array" && !set.has("value")) {
            error = "<set_xml_value name=\"" + name + "\"> needs the attribute value" + at(set);
            return false;
        }
        XmlNode *node = findValue(file, type, name);
        if (!node) // a value the base APK lacks is added rather than lost
            node = file.addElement(file.root(), tagsFor(type).front(),
                                   {{"name", xmlEscape(name)}}, "");
        setValueNode(file, node, type, set);
    }
    if (!file.save(path)) {
        error = writeFailure(path);
        return false;
    }
    // What the user sets wins on every phone: a translation or other
    // configuration of the base that holds the value gets it too.
    for (const fs::path &other : otherValuesFiles(root, type)) {
        XmlFile config;
        if (!config.load(other, error)) return false;
        bool changed = false;
        for (const auto &set : e.children)
            if (XmlNode *node = findValue(config, type, set.attr("name"))) {
                setValueNode(config, node, type, set);
                changed = true;
            }
        if (changed && !config.save(other)) {
            error = writeFailure(other);
            return false;
        }
    }
    return true;
}

} // namespace apkweld
