/*
 * Reads a binary XML file (one XML chunk holding a string pool, an optional resource map, then a
 * flat run of namespace, element and text chunks) into a tree of nodes, and writes the tree back
 * with every size worked out again. Reading keeps a stack of open nodes: a start chunk pushes a
 * node, an end chunk must match the top and pops it, and a text node joins the top without being
 * pushed. Nodes and attributes refer to strings by pool index, and the resource map gives the
 * resource id of each of the first strings of the pool. Edits add strings to the pool: a name with
 * a resource id is inserted where the mapped part ends, and every later index in the tree moves up
 * by one, while other strings are reused from the unmapped part or appended.
 */
#include "res/axml.h"

#include <functional>

namespace apkweld {

using namespace res;

namespace {

// Deeper than any real document; keeps the recursion of the writer and of
// the tree's destruction bounded on hostile input.
constexpr std::size_t kMaxDepth = 256;
// The size of every node chunk's header: type, header size, chunk size, line and comment, in the
// order writeNodeHeader puts them.
constexpr std::size_t kNodeHeader = 16;
// Compared with an added attribute's resource id to give it the id role.
constexpr std::uint32_t kAndroidIdAttr = 0x010100d0;

// Names used only in error messages; the last return covers a value outside the enum.
const char *kindName(AxmlNode::Kind k) {
    switch (k) {
    case AxmlNode::Kind::Namespace:
        return "a namespace";
    case AxmlNode::Kind::Element:
        return "an element";
    case AxmlNode::Kind::Text:
        return "a text";
    }
    return "a node";
}

// Calls f on every string reference of a node and of its descendants.
void forEachReference(AxmlNode &n, const std::function<void(std::uint32_t &)> &f) {
    // Comment, endComment, ns and name may hold kNoIndex, so f must leave that value alone; a
    // value's data is visited only when its type is string, because only then is it a pool index.
    f(n.comment);
    f(n.endComment);
    f(n.ns);
    f(n.name);
    if (n.textValue.type == kTypeString) f(n.textValue.data);
    for (auto &a : n.attributes) {
        f(a.ns);
        f(a.name);
        f(a.raw);
        if (a.value.type == kTypeString) f(a.value.data);
    }
    for (auto &c : n.children)
        forEachReference(*c, f);
}

void writeNodeHeader(Bytes &out, std::uint16_t type, std::uint32_t size, std::uint32_t line,
                     std::uint32_t comment) {
    put16(out, type);
    put16(out, static_cast<std::uint16_t>(kNodeHeader));
    put32(out, size);
    put32(out, line);
    put32(out, comment);
}

// Namespace and element chunks enclose their children between a start and an end chunk, and the
// end chunk carries endLine and endComment; start and end namespace and end element chunks are 24
// bytes, text chunks 28.
void writeNode(Bytes &out, const AxmlNode &n) {
    switch (n.kind) {
    case AxmlNode::Kind::Namespace:
        writeNodeHeader(out, kXmlStartNamespace, 24, n.line, n.comment);
        put32(out, n.ns);
        put32(out, n.name);
        for (const auto &c : n.children)
            writeNode(out, *c);
        writeNodeHeader(out, kXmlEndNamespace, 24, n.endLine, n.endComment);
        put32(out, n.ns);
        put32(out, n.name);
        break;
    case AxmlNode::Kind::Element: {
        // Each slot takes the 1-based position of the attribute holding that role, 0 when none
        // does; slot 0 collects attributes without a role and is never written. If two attributes
        // share a role, the later one wins, so an id attribute at position 2 gives roles[Id] = 3.
        std::uint16_t roles[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < n.attributes.size(); ++i)
            roles[static_cast<int>(n.attributes[i].role)] = static_cast<std::uint16_t>(i + 1);
        // For example, 3 attributes give 16 + 20 + 3 * 20 = 96 bytes.
        writeNodeHeader(out, kXmlStartElement,
                        static_cast<std::uint32_t>(kNodeHeader + 20 + 20 * n.attributes.size()),
                        n.line, n.comment);
        put32(out, n.ns);
        put32(out, n.name);
        // The attributes start 20 bytes into the element's body, and each takes 20 bytes:
        // namespace, name and raw (12) plus an 8-byte value.
        put16(out, 20);
        put16(out, 20);
        put16(out, static_cast<std::uint16_t>(n.attributes.size()));
        put16(out, roles[static_cast<int>(AxmlAttribute::Role::Id)]);
        put16(out, roles[static_cast<int>(AxmlAttribute::Role::Class)]);
        put16(out, roles[static_cast<int>(AxmlAttribute::Role::Style)]);
        for (const auto &a : n.attributes) {
            put32(out, a.ns);
            put32(out, a.name);
            put32(out, a.raw);
            writeValue(out, a.value);
        }
        for (const auto &c : n.children)
            writeNode(out, *c);
        writeNodeHeader(out, kXmlEndElement, 24, n.endLine, n.endComment);
        put32(out, n.ns);
        put32(out, n.name);
        break;
    }
    case AxmlNode::Kind::Text:
        writeNodeHeader(out, kXmlCData, 28, n.line, n.comment);
        put32(out, n.name);
        writeValue(out, n.textValue);
        break;
    }
}

// Depth first, looks inside namespace nodes only; a text node at the top level is passed over.
AxmlNode *firstElement(const std::vector<std::unique_ptr<AxmlNode>> &nodes) {
    for (const auto &n : nodes) {
        if (n->kind == AxmlNode::Kind::Element) return n.get();
        if (n->kind == AxmlNode::Kind::Namespace)
            if (AxmlNode *e = firstElement(n->children)) return e;
    }
    return nullptr;
}

// Unlike firstElement this also searches the children of elements, and returns the first namespace
// in document order that match accepts.
const AxmlNode *findNamespace(const std::vector<std::unique_ptr<AxmlNode>> &nodes,
                              const std::function<bool(const AxmlNode &)> &match) {
    for (const auto &n : nodes) {
        if (n->kind == AxmlNode::Kind::Namespace && match(*n)) return n.get();
        if (const AxmlNode *found = findNamespace(n->children, match)) return found;
    }
    return nullptr;
}

} // namespace

ResResult AxmlDocument::read(const std::uint8_t *data, std::size_t size, AxmlDocument &out) {
    // The result is cleared first; after a failure it keeps whatever was read up to that point.
    out = AxmlDocument();
    ChunkHeader h;
    if (ResResult r = readChunkHeader(data, size, 0, 0, h); !r) return r;
    if (h.type != kXmlChunk) return resFailure("not a binary XML file", 0);
    if (h.headerSize != 8) return resFailure("the XML header has an unknown size", 2);
    // The file must be exactly one XML chunk, so trailing bytes are refused.
    if (h.size != size) return resFailure("the XML chunk does not fill the file", 4);

    std::size_t pos = 8;
    ChunkHeader c;
    if (ResResult r = readChunkHeader(data, size, pos, 0, c); !r) return r;
    if (c.type != kStringPoolChunk) return resFailure("the string pool is missing", pos);
    if (ResResult r = StringPool::read(data + pos, c.size, pos, out.pool_); !r) return r;
    pos += c.size;
    // Every string index read below is checked against this count.
    const std::size_t strings = out.pool_.size();

    // The map is taken only when it is the chunk right after the pool; any other chunk is left for
    // the node loop.
    if (pos < size) {
        if (ResResult r = readChunkHeader(data, size, pos, 0, c); !r) return r;
        if (c.type == kXmlResourceMap) {
            if (c.headerSize != 8 || (c.size - 8) % 4 != 0)
                return resFailure("the resource map has an odd size", pos);
            out.hasResourceMap_ = true;
            // Entry i is the resource id of pool string i, which resourceId reads back.
            for (std::size_t i = pos + 8; i < pos + c.size; i += 4)
                out.resourceMap_.push_back(get32(data + i));
            pos += c.size;
        }
    }

    std::vector<AxmlNode *> open;
    // kNoIndex passes only where the field is optional; any other value must lie inside the pool.
    auto badIndex = [&](std::uint32_t index, bool optional) {
        return index == kNoIndex ? !optional : index >= strings;
    };
    while (pos < size) {
        if (ResResult r = readChunkHeader(data, size, pos, 0, c); !r) return r;
        const std::uint8_t *p = data + pos;
        if (c.type < kXmlStartNamespace || c.type > kXmlCData)
            return resFailure("an XML chunk of unknown type", pos);
        if (c.headerSize != kNodeHeader)
            return resFailure("an XML node has an unknown header size", pos + 2);
        const std::uint32_t line = get32(p + 8), comment = get32(p + 12);
        if (badIndex(comment, true))
            return resFailure("a comment outside the string pool", pos + 12);
        // The innermost open namespace or element; null makes the new node a root.
        AxmlNode *top = open.empty() ? nullptr : open.back();
        // Hands ownership to the parent's children or to roots_; the returned pointer stays valid,
        // since the node itself does not move when the vector grows.
        auto attach = [&](std::unique_ptr<AxmlNode> n) -> AxmlNode * {
            n->parent = top;
            AxmlNode *raw = n.get();
            (top ? top->children : out.roots_).push_back(std::move(n));
            return raw;
        };
        // These three kinds share one 24-byte layout: the header and two string indices.
        if (c.type == kXmlStartNamespace || c.type == kXmlEndNamespace ||
            c.type == kXmlEndElement) {
            if (c.size != 24) return resFailure("an XML node has an odd size", pos + 4);
            const std::uint32_t a = get32(p + 16), b = get32(p + 20);
            // For a namespace, the first index (the prefix) goes into ns and the second (the URI)
            // into name, which is how namespaceUri and namespacePrefix read them.
            if (c.type == kXmlStartNamespace) {
                if (badIndex(a, true) || badIndex(b, false))
                    return resFailure("a namespace outside the string pool", pos + 16);
                // Bounds nesting, so that the recursive writer and the destruction of the tree
                // stay shallow.
                if (open.size() >= kMaxDepth) return resFailure("the XML nests too deeply", pos);
                auto n = std::make_unique<AxmlNode>();
                n->kind = AxmlNode::Kind::Namespace;
                n->line = line;
                n->comment = comment;
                n->ns = a;
                n->name = b;
                open.push_back(attach(std::move(n)));
            } else {
                const auto want = c.type == kXmlEndNamespace ? AxmlNode::Kind::Namespace
                                                             : AxmlNode::Kind::Element;
                // An end must close the innermost open node, of the same kind and with the same
                // two indices; an end element whose name differs from the open element's is
                // refused.
                if (!top || top->kind != want || top->ns != a || top->name != b)
                    return resFailure(std::string("the end of ") + kindName(want) +
                                          " does not match its start",
                                      pos);
                top->endLine = line;
                top->endComment = comment;
                open.pop_back();
            }
        } else if (c.type == kXmlStartElement) {
            // The element's fields up to byte 35 are read next, so a shorter chunk is refused
            // first.
            if (c.size < kNodeHeader + 20)
                return resFailure("an XML node has an odd size", pos + 4);
            // The three role fields are 1-based positions of the id, class and style attributes, 0
            // for none.
            const std::uint16_t attrStart = get16(p + 24), attrSize = get16(p + 26),
                                count = get16(p + 28),
                                roles[3] = {get16(p + 30), get16(p + 32), get16(p + 34)};
            if (attrStart != 20 || attrSize != 20)
                return resFailure("an element's attributes have an unknown layout", pos + 24);
            // For example, 2 attributes must give a 16 + 20 + 40 = 76-byte chunk.
            if (c.size != kNodeHeader + 20 + 20u * count)
                return resFailure("an element's size does not match its attributes", pos + 4);
            if (open.size() >= kMaxDepth) return resFailure("the XML nests too deeply", pos);
            auto n = std::make_unique<AxmlNode>();
            n->line = line;
            n->comment = comment;
            n->ns = get32(p + 16);
            n->name = get32(p + 20);
            if (badIndex(n->ns, true) || badIndex(n->name, false))
                return resFailure("an element name outside the string pool", pos + 16);
            for (std::uint16_t i = 0; i < count; ++i) {
                const std::uint8_t *q = p + kNodeHeader + 20 + 20 * i;
                AxmlAttribute a;
                a.ns = get32(q);
                a.name = get32(q + 4);
                a.raw = get32(q + 8);
                const std::size_t at = pos + kNodeHeader + 20 + 20 * i;
                if (badIndex(a.ns, true) || badIndex(a.name, false) || badIndex(a.raw, true))
                    return resFailure("an attribute outside the string pool", at);
                if (!readValue(q + 12, a.value))
                    return resFailure("an attribute value has an unknown size", at + 12);
                // A string-typed value's data is a pool index, so it is checked like the other
                // references.
                if (a.value.type == kTypeString && a.value.data >= strings)
                    return resFailure("an attribute value outside the string pool", at + 16);
                n->attributes.push_back(a);
            }
            for (int r = 0; r < 3; ++r) {
                if (roles[r] == 0) continue;
                if (roles[r] > count)
                    return resFailure("an id, class or style index past the attributes",
                                      pos + 30 + 2 * r);
                // Role r + 1 matches the slot order writeNode uses: id, class, style.
                n->attributes[roles[r] - 1u].role = static_cast<AxmlAttribute::Role>(r + 1);
            }
            open.push_back(attach(std::move(n)));
        } else { // text
            // A text node has no end chunk, so it is attached without being pushed onto the stack
            // of open nodes.
            if (c.size != 28) return resFailure("an XML node has an odd size", pos + 4);
            auto n = std::make_unique<AxmlNode>();
            n->kind = AxmlNode::Kind::Text;
            n->line = line;
            n->comment = comment;
            n->name = get32(p + 16);
            if (badIndex(n->name, true))
                return resFailure("a text outside the string pool", pos + 16);
            if (!readValue(p + 20, n->textValue))
                return resFailure("a text value has an unknown size", pos + 20);
            if (n->textValue.type == kTypeString && n->textValue.data >= strings)
                return resFailure("a text value outside the string pool", pos + 24);
            attach(std::move(n));
        }
        pos += c.size;
    }
    // Any node still open means a start without its end.
    if (!open.empty())
        return resFailure(std::string(kindName(open.back()->kind)) + " is never closed", size);
    if (!out.rootElement()) return resFailure("the XML holds no element", size);
    return {};
}

Bytes AxmlDocument::write() const {
    Bytes out;
    put16(out, kXmlChunk);
    put16(out, 8);
    // A placeholder; the real size is written at offset 4 once every chunk is out.
    put32(out, 0);
    pool_.write(out);
    // The map is written when the file had one, even an empty one, or when edits have added ids.
    if (hasResourceMap_ || !resourceMap_.empty()) {
        put16(out, kXmlResourceMap);
        put16(out, 8);
        put32(out, static_cast<std::uint32_t>(8 + 4 * resourceMap_.size()));
        for (std::uint32_t id : resourceMap_)
            put32(out, id);
    }
    for (const auto &n : roots_)
        writeNode(out, *n);
    set32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

std::uint32_t AxmlDocument::resourceId(std::uint32_t nameIndex) const {
    // A string past the map has no resource id, shown as 0.
    return nameIndex < resourceMap_.size() ? resourceMap_[nameIndex] : 0;
}

AxmlNode *AxmlDocument::rootElement() const { return firstElement(roots_); }

// The first namespace in document order whose prefix matches; empty when there is none.
std::string AxmlDocument::namespaceUri(const std::string &prefix) const {
    const AxmlNode *n =
        findNamespace(roots_, [&](const AxmlNode &ns) { return string(ns.ns) == prefix; });
    return n ? string(n->name) : std::string();
}

std::string AxmlDocument::namespacePrefix(const std::string &uri) const {
    const AxmlNode *n =
        findNamespace(roots_, [&](const AxmlNode &ns) { return string(ns.name) == uri; });
    return n ? string(n->ns) : std::string();
}

// Compares string contents, not indices, so an attribute still matches when its name is a
// different pool entry holding the same text.
AxmlAttribute *AxmlDocument::findAttribute(AxmlNode &element, const std::string &uri,
                                           const std::string &name) const {
    for (auto &a : element.attributes)
        if (string(a.name) == name && string(a.ns) == uri) return &a;
    return nullptr;
}

// After a string has been inserted at from, each reference at from or above moves up one: with
// from 5, index 5 becomes 6 and index 4 stays. The resource map itself is not touched here.
void AxmlDocument::shiftStrings(std::uint32_t from) {
    auto shift = [from](std::uint32_t &i) {
        if (i != kNoIndex && i >= from) ++i;
    };
    for (auto &n : roots_)
        forEachReference(*n, shift);
}

bool AxmlDocument::attributeName(const std::string &name, std::uint32_t resId,
                                 std::uint32_t &index) {
    const std::size_t mapped = resourceMap_.size();
    // A name without an id is reused only from the unmapped part of the pool, so it never picks up
    // a mapped string's resource id.
    if (resId == 0) {
        long found = pool_.find(name, mapped);
        if (found >= 0) {
            index = static_cast<std::uint32_t>(found);
            return true;
        }
        pool_.clearSorted();
        return pool_.append(name, index);
    }
    // A mapped string is reused only when both its id and its text match.
    for (std::size_t i = 0; i < mapped; ++i)
        if (resourceMap_[i] == resId && pool_.at(i) == name) {
            index = static_cast<std::uint32_t>(i);
            return true;
        }
    // A name with a resource id goes at the end of the part the map covers;
    // the strings after it move up by one.
    if (mapped > pool_.size() || !pool_.insert(mapped, name)) return false;
    pool_.clearSorted();
    shiftStrings(static_cast<std::uint32_t>(mapped));
    resourceMap_.push_back(resId);
    index = static_cast<std::uint32_t>(mapped);
    return true;
}

bool AxmlDocument::valueString(const std::string &s, std::uint32_t &index) {
    // The search starts past the mapped part, so a value never shares a string that carries a
    // resource id; without a match the text is appended.
    long found = pool_.find(s, resourceMap_.size());
    if (found >= 0) {
        index = static_cast<std::uint32_t>(found);
        return true;
    }
    pool_.clearSorted();
    return pool_.append(s, index);
}

bool AxmlDocument::setAttribute(AxmlNode &element, const std::string &uri, const std::string &name,
                                std::uint32_t resId, const ResValue &value,
                                const std::string *raw) {
    // An attribute already present keeps its name and namespace; only its raw string and value are
    // replaced.
    AxmlAttribute *a = findAttribute(element, uri, name);
    AxmlAttribute added;
    if (!a) {
        // The name first: placing it may renumber the strings after it.
        if (!attributeName(name, resId, added.name)) return false;
        if (!uri.empty() && !valueString(uri, added.ns)) return false;
    }
    std::uint32_t rawIndex = kNoIndex;
    // Without raw text the attribute gets kNoIndex as its raw string.
    if (raw && !valueString(*raw, rawIndex)) return false;
    ResValue v = value;
    // A string-typed value points at the raw string, so the caller's data is ignored;
    // setStringAttribute relies on this.
    if (v.type == kTypeString) v.data = rawIndex;
    if (a) {
        a->raw = rawIndex;
        a->value = v;
        return true;
    }
    added.raw = rawIndex;
    added.value = v;
    // Added attributes are numbered 1, 2, 3 and so on, in the order they are added.
    added.added = ++addedCount_;
    // Run at once: true when some attribute already holds the id role.
    const bool hasRole = [&](AxmlAttribute::Role r) {
        for (const auto &x : element.attributes)
            if (x.role == r) return true;
        return false;
    }(AxmlAttribute::Role::Id);
    // A role goes to the new attribute only when no other attribute of the element holds it.
    if (!hasRole && (resId == kAndroidIdAttr || (uri.empty() && name == "id")))
        added.role = AxmlAttribute::Role::Id;
    else if (uri.empty() && (name == "class" || name == "style")) {
        const auto role = name == "class" ? AxmlAttribute::Role::Class : AxmlAttribute::Role::Style;
        bool taken = false;
        for (const auto &x : element.attributes)
            taken = taken || x.role == role;
        if (!taken) added.role = role;
    }
    // Attributes with a resource id first, by id; the others after them, by
    // namespace and name.
    auto before = [&](const AxmlAttribute &x, const AxmlAttribute &y) {
        // For example, an attribute with an id goes before one without; two without ids are
        // compared by namespace and then by name.
        const std::uint32_t ix = resourceId(x.name), iy = resourceId(y.name);
        if (ix) return iy == 0 || ix < iy;
        if (iy) return false;
        if (string(x.ns) != string(y.ns)) return string(x.ns) < string(y.ns);
        return string(x.name) < string(y.name);
    };
    auto it = element.attributes.begin();
    // The new attribute goes before the first one it sorts ahead of, so after any it ties with;
    // the existing order is kept as it is, and the role positions are worked out again when the
    // file is written.
    while (it != element.attributes.end() && !before(added, *it))
        ++it;
    element.attributes.insert(it, added);
    return true;
}

bool AxmlDocument::setStringAttribute(AxmlNode &element, const std::string &uri,
                                      const std::string &name, std::uint32_t resId,
                                      const std::string &text) {
    ResValue v;
    // Its data is left for setAttribute to point at the text.
    v.type = kTypeString;
    return setAttribute(element, uri, name, resId, v, &text);
}

void AxmlDocument::removeAttribute(AxmlNode &element, const std::string &uri,
                                   const std::string &name) {
    // Only the first attribute that matches is removed.
    for (auto it = element.attributes.begin(); it != element.attributes.end(); ++it)
        if (string(it->name) == name && string(it->ns) == uri) {
            element.attributes.erase(it);
            return;
        }
}

AxmlNode *AxmlDocument::insertElement(AxmlNode &parent, const AxmlNode *before,
                                      const std::string &uri, const std::string &name,
                                      std::uint32_t line) {
    // The kind is left at its default, as read leaves it for the elements it builds.
    auto n = std::make_unique<AxmlNode>();
    // Name and namespace come from valueString, so they are never mapped strings and carry no
    // resource id.
    if (!valueString(name, n->name)) return nullptr;
    if (!uri.empty() && !valueString(uri, n->ns)) return nullptr;
    n->line = n->endLine = line;
    n->parent = &parent;
    auto it = parent.children.begin();
    // When before is null or not among the parent's children, the new element goes last.
    while (it != parent.children.end() && it->get() != before)
        ++it;
    AxmlNode *raw = n.get();
    parent.children.insert(it, std::move(n));
    return raw;
}

void AxmlDocument::removeNode(AxmlNode &node) {
    auto &siblings = node.parent ? node.parent->children : roots_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == &node) {
            // Erasing the owner destroys the node and its whole subtree, so any pointer into them
            // is no longer valid.
            siblings.erase(it);
            return;
        }
}

} // namespace apkweld
