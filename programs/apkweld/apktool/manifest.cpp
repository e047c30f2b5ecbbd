#include "apktool/edits.h"
#include "apktool/xml_doc.h"

#include "common/app_identity.h"

#include <rapidxml.hpp>

#include <cctype>

namespace apkweld {

namespace {

// An attribute value as aapt reads it: a leading "@" or "?" would make it a
// reference, so it is escaped like in a string resource.
std::string attributeValue(const std::string &v) {
    std::string out = xmlEscape(v);
    if (!out.empty() && (out[0] == '@' || out[0] == '?')) out.insert(0, "\\");
    return out;
}

bool saveOrFail(const XmlFile &file, const fs::path &path, std::string &error) {
    if (file.save(path)) return true;
    error = writeFailure(path);
    return false;
}

bool setAttributeValue(const fs::path &root, XmlFile &file, const std::string &fileName,
                       const ScriptElement &e, std::string &error) {
    const std::string tag = e.attr("tag"), attr = e.attr("attribute"), value = e.attr("value");
    std::vector<XmlNode *> nodes = file.select(tag);
    if (nodes.empty()) {
        error = "No element matches " + tag + " in " + fileName + at(e);
        return false;
    }
    bool isManifestVersion = fileName == "AndroidManifest.xml" && tag == "manifest" &&
                             (attr == "android:versionCode" || attr == "android:versionName");
    if (isManifestVersion) {
        // apktool keeps the version in apktool.yml and hands it to aapt,
        // which refuses a second value in the manifest.
        std::string key = attr == "android:versionCode" ? "versionCode" : "versionName";
        if (!setVersionInfo(root, key, value, error)) {
            error += at(e);
            return false;
        }
        for (XmlNode *n : nodes) file.removeAttribute(n, attr);
        return true;
    }
    for (XmlNode *n : nodes) file.setAttribute(n, attr, attributeValue(value));
    return true;
}

bool isPermission(const XmlNode *n) {
    std::string name = XmlFile::name(n);
    return name == "uses-permission" || name == "uses-permission-sdk-23";
}

void resetPermissions(XmlFile &file) {
    std::vector<XmlNode *> gone;
    for (auto *c = file.root()->first_node(); c; c = c->next_sibling())
        if (c->type() == rapidxml::node_element && isPermission(c)) gone.push_back(c);
    for (XmlNode *n : gone) file.remove(n);
}

bool addPermission(XmlFile &file, const ScriptElement &e, std::string &error) {
    std::string name = e.attr("name");
    bool valid = !name.empty();
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') valid = false;
    if (!valid) {
        error = "Permission name \"" + name + "\" is not valid" + at(e);
        return false;
    }
    if (name.find('.') == std::string::npos) name = "android.permission." + name;
    XmlNode *application = nullptr;
    for (auto *c = file.root()->first_node(); c; c = c->next_sibling()) {
        if (c->type() != rapidxml::node_element) continue;
        std::string v;
        if (isPermission(c) && XmlFile::attribute(c, "android:name", v) && v == name) return true;
        if (!application && XmlFile::name(c) == "application") application = c;
    }
    file.addElement(file.root(), "uses-permission", {{"android:name", name}}, "", application);
    return true;
}

// Removes the elements named `tag` whose text holds `fragment`; the
// descendants of a removed element go with it.
int removeTags(XmlFile &file, XmlNode *parent, const std::string &tag, const std::string &fragment) {
    int removed = 0;
    for (auto *c = parent->first_node(); c;) {
        auto *next = c->next_sibling();
        if (c->type() == rapidxml::node_element) {
            if (XmlFile::name(c) == tag &&
                XmlFile::elementText(c).find(fragment) != std::string::npos) {
                file.remove(c);
                ++removed;
            } else {
                removed += removeTags(file, c, tag, fragment);
            }
        }
        c = next;
    }
    return removed;
}

std::string yamlQuote(const std::string &v) {
    std::string out = "'";
    for (char c : v) out += (c == '\'') ? std::string("''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool setVersionInfo(const fs::path &root, const std::string &key, const std::string &value,
                    std::string &error) {
    if (key == "versionCode") {
        // The wizard checks a version code with the same rule before it builds.
        if (!tansy::isValidVersionCode(value)) {
            error = "Version code \"" + value + "\" is not a whole number (up to 9 digits)";
            return false;
        }
    }
    fs::path path = root / "apktool.yml";
    std::string text;
    if (!readFile(path, text)) {
        error = "The file cannot be read: " + displayPath(path);
        return false;
    }
    std::string line = "  " + key + ": " + yamlQuote(value);
    size_t info = text.find("\nversionInfo:");
    if (info == std::string::npos) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += "versionInfo:\n" + line + "\n";
    } else {
        size_t blockStart = text.find('\n', info + 1);
        blockStart = blockStart == std::string::npos ? text.size() : blockStart + 1;
        size_t pos = blockStart;
        bool done = false;
        while (pos < text.size() && text.compare(pos, 2, "  ") == 0) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            if (text.compare(pos, key.size() + 3, "  " + key + ":") == 0) {
                text.replace(pos, end - pos, line);
                done = true;
                break;
            }
            pos = end + 1;
        }
        if (!done) text.insert(blockStart, line + "\n");
    }
    if (!writeFile(path, text)) {
        error = writeFailure(path);
        return false;
    }
    return true;
}

bool modifyXml(const fs::path &root, const ScriptElement &e, std::string &error) {
    fs::path path;
    if (!packagePath(root, e.attr("source"), path)) {
        error = "The path leaves the package: " + e.attr("source") + at(e);
        return false;
    }
    XmlFile file;
    if (!file.load(path, error)) {
        error += at(e);
        return false;
    }
    for (const auto &set : e.children)
        if (!setAttributeValue(root, file, e.attr("source"), set, error)) return false;
    return saveOrFail(file, path, error);
}

bool modifyManifest(const fs::path &root, const ScriptElement &e, std::string &error) {
    const fs::path path = root / "AndroidManifest.xml";
    XmlFile file;
    if (!file.load(path, error)) return false;
    for (const auto &c : e.children) {
        if (c.name == "set_attribute_value") {
            if (!setAttributeValue(root, file, "AndroidManifest.xml", c, error)) return false;
        } else if (c.name == "reset_permissions") {
            resetPermissions(file);
        } else if (c.name == "add_permission") {
            if (!addPermission(file, c, error)) return false;
        } else if (c.name == "remove_tag") {
            // Nothing to remove is not an error: the base may lack the element.
            removeTags(file, file.root(), c.attr("tag"), c.attr("contains"));
        }
    }
    return saveOrFail(file, path, error);
}

} // namespace apkweld
