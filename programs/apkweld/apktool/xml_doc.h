// An XML file of the decoded package, edited in place.
//
// The file is parsed without translating entities, and written back with
// every text and attribute value exactly as it was read, so that what apktool
// wrote (escapes included) survives untouched; only the edited parts change.
#pragma once

#include "base/paths.h"
#include "script/checks.h"

#include <memory>
#include <string>
#include <vector>

namespace rapidxml {
template <class Ch> class xml_node;
template <class Ch> class xml_document;
} // namespace rapidxml

namespace apkweld {

using XmlNode = rapidxml::xml_node<char>;

class XmlFile {
  public:
    XmlFile();
    ~XmlFile();
    XmlFile(const XmlFile &) = delete;
    XmlFile &operator=(const XmlFile &) = delete;

    // False with a message naming the file when it cannot be read or parsed.
    bool load(const fs::path &path, std::string &error);
    bool save(const fs::path &path) const;
    std::string text() const;

    XmlNode *root() const; // the first element

    // Elements selected by a tag text such as `manifest`,
    // `android:key="font_pref"` or `receiver android:name=".BootUpReceiver"`:
    // an optional element name followed by attribute conditions.
    std::vector<XmlNode *> select(const std::string &tag) const;
    // The raw (as written) value of an attribute, or false when absent.
    static bool attribute(const XmlNode *node, const std::string &name, std::string &value);
    // Sets an attribute; the value is raw XML text (already escaped).
    void setAttribute(XmlNode *node, const std::string &name, const std::string &rawValue);
    void removeAttribute(XmlNode *node, const std::string &name);
    // Removes the element and the blank text that indents it.
    void remove(XmlNode *node);
    // Appends a child element `<name attributes...>rawText</name>` before the
    // parent's closing tag (or before `before` when given), indented like
    // its siblings.
    XmlNode *addElement(XmlNode *parent, const std::string &name,
                        const std::vector<std::pair<std::string, std::string>> &rawAttributes,
                        const std::string &rawText, XmlNode *before = nullptr);
    // Replaces all the children of an element by raw text.
    void setText(XmlNode *node, const std::string &rawText);
    void removeChildren(XmlNode *node);
    // The element as it would be written, with its children.
    static std::string elementText(const XmlNode *node);
    static std::string name(const XmlNode *node);

  private:
    const char *keep(const std::string &s);
    std::unique_ptr<rapidxml::xml_document<char>> doc_;
    std::vector<char> buffer_;
};

// Escapes text for an XML attribute value or element content.
std::string xmlEscape(const std::string &text);

} // namespace apkweld
