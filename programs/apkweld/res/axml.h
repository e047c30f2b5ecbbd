// Binary XML, the compiled form of AndroidManifest.xml and res/xml/* in an
// APK: read into a tree, edited, written back.
//
// The file is a string pool, a resource map (the resource id of each of the
// first strings, the attribute names) and a flat run of namespace, element
// and text nodes, which the tree nests. Strings stay in the pool and the
// tree refers to them by index, so a file read and written without an edit
// gives the same bytes. The edits keep what the framework relies on:
// attribute names with a resource id lie in the first part of the pool and
// match the resource map, an element's attributes stay sorted by resource
// id (its attribute lookup is a binary search that silently misses an
// attribute out of order), and the id, class and style indices of an
// element are worked out again on writing.
#pragma once

#include "res/res_chunk.h"
#include "res/string_pool.h"

#include <memory>
#include <string>
#include <vector>

namespace apkweld {

struct AxmlAttribute {
    std::uint32_t ns = res::kNoIndex; // namespace URI
    std::uint32_t name = res::kNoIndex;
    std::uint32_t raw = res::kNoIndex; // the value as written, when kept
    ResValue value;
    // The element's id, class or style attribute (its index is stored in
    // the element), or none.
    enum class Role : std::uint8_t { None, Id, Class, Style };
    Role role = Role::None;
    // 0 for the file's own attributes; 1, 2... in the order edits added them
    // (the text form lists added attributes last, as an XML editor does).
    unsigned added = 0;
};

struct AxmlNode {
    enum class Kind { Namespace, Element, Text };
    Kind kind = Kind::Element;
    std::uint32_t line = 0, comment = res::kNoIndex;       // of the start node
    std::uint32_t endLine = 0, endComment = res::kNoIndex; // of the end node
    std::uint32_t ns = res::kNoIndex;   // element: namespace URI; namespace: prefix
    std::uint32_t name = res::kNoIndex; // element: name; namespace: URI; text: the text
    ResValue textValue;                 // text
    std::vector<AxmlAttribute> attributes;
    std::vector<std::unique_ptr<AxmlNode>> children;
    AxmlNode *parent = nullptr;
};

class AxmlDocument {
  public:
    static ResResult read(const std::uint8_t *data, std::size_t size, AxmlDocument &out);
    static ResResult read(const Bytes &data, AxmlDocument &out) {
        return read(data.data(), data.size(), out);
    }
    Bytes write() const;

    const StringPool &pool() const { return pool_; }
    const std::vector<std::uint32_t> &resourceMap() const { return resourceMap_; }
    const std::vector<std::unique_ptr<AxmlNode>> &roots() const { return roots_; }
    // The string at index, empty for none.
    const std::string &string(std::uint32_t index) const { return pool_.at(index); }
    // The resource id of an attribute name, 0 when it has none.
    std::uint32_t resourceId(std::uint32_t nameIndex) const;
    // The first element of the document; null when it has none.
    AxmlNode *rootElement() const;
    // The URI bound to a prefix by a namespace node, and back; empty when
    // the document binds none.
    std::string namespaceUri(const std::string &prefix) const;
    std::string namespacePrefix(const std::string &uri) const;

    // The attribute of an element by namespace URI ("" for none) and name.
    AxmlAttribute *findAttribute(AxmlNode &element, const std::string &uri,
                                 const std::string &name) const;
    // Sets an attribute, adding it where it is missing, in the place the
    // sort order gives it. resId is the attribute's resource id (0 for
    // none); raw is the text kept beside the typed value, or null. A value of
    // type string points at the raw text. False when the pool cannot take
    // the strings.
    bool setAttribute(AxmlNode &element, const std::string &uri, const std::string &name,
                      std::uint32_t resId, const ResValue &value, const std::string *raw);
    // Sets an attribute to a string value (typed string, raw the same).
    bool setStringAttribute(AxmlNode &element, const std::string &uri, const std::string &name,
                            std::uint32_t resId, const std::string &text);
    void removeAttribute(AxmlNode &element, const std::string &uri, const std::string &name);
    // A new empty element in parent, before `before` (a child of parent) or
    // last when before is null. Null when the pool cannot take the names.
    AxmlNode *insertElement(AxmlNode &parent, const AxmlNode *before, const std::string &uri,
                            const std::string &name, std::uint32_t line);
    // Removes a node with everything inside it.
    void removeNode(AxmlNode &node);

    // Index of a string for a value: the one the pool holds or a new one.
    bool valueString(const std::string &s, std::uint32_t &index);

  private:
    bool attributeName(const std::string &name, std::uint32_t resId, std::uint32_t &index);
    void shiftStrings(std::uint32_t from);

    StringPool pool_;
    bool hasResourceMap_ = false;
    std::vector<std::uint32_t> resourceMap_;
    std::vector<std::unique_ptr<AxmlNode>> roots_;
    unsigned addedCount_ = 0;
};

} // namespace apkweld
