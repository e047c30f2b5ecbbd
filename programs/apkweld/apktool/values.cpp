#include "apktool/edits.h"
#include "apktool/xml_doc.h"

#include <rapidxml.hpp>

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
        XmlNode *node = findValue(file, type, name);
        if (!node) // a value the base APK lacks is added rather than lost
            node = file.addElement(file.root(), tagsFor(type).front(),
                                   {{"name", xmlEscape(name)}}, "");
        if (type != "array") {
            if (!set.has("value")) {
                error = "<set_xml_value name=\"" + name + "\"> needs the attribute value" + at(set);
                return false;
            }
            const std::string &v = set.attr("value");
            file.setText(node, type == "string" ? aaptEscape(v) : xmlEscape(v));
            continue;
        }
        std::vector<std::string> items;
        for (const auto &item : set.children) items.push_back(item.text);
        if (items.empty() && set.has("value")) items.push_back(set.attr("value"));
        bool strings = XmlFile::name(node) != "integer-array";
        std::string raw;
        for (const auto &item : items)
            raw += "\n        <item>" + (strings ? aaptEscape(item) : xmlEscape(item)) + "</item>";
        if (!raw.empty()) raw += "\n    ";
        file.setText(node, raw);
    }
    if (!file.save(path)) {
        error = writeFailure(path);
        return false;
    }
    return true;
}

} // namespace apkweld
