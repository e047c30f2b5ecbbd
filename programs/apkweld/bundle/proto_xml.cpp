/*
 * Turns a parsed binary XML document into the bytes of one protobuf XmlNode. xmlNode finds the
 * first element with rootElement, which also gathers the namespace nodes enclosing it, and hands
 * both to a Converter. Converter::element writes an element's namespace declarations, name,
 * attributes (through attribute) and children (through children). children folds namespace nodes
 * into the declarations of the elements they enclose instead of writing them as nodes. The first
 * failure stops the walk and leaves its reason in Converter::error.
 */
#include "bundle/proto_xml.h"

#include "bundle/proto_values.h"

#include <vector>

namespace apkweld {
namespace aab {

namespace {

// Fields of XmlNode, XmlElement, XmlNamespace and XmlAttribute.
enum : std::uint32_t { kNodeElement = 1, kNodeText = 2, kNodeSource = 3 };
// Field numbers of XmlElement; namespaces, attributes and children are repeated fields, written
// once per item.
enum : std::uint32_t {
    kElementNamespace = 1,
    kElementUri = 2,
    kElementName = 3,
    kElementAttribute = 4,
    kElementChild = 5
};
enum : std::uint32_t {
    kAttributeUri = 1,
    kAttributeName = 2,
    kAttributeValue = 3,
    kAttributeResourceId = 5,
    kAttributeItem = 6
};

// A declaration taken from a namespace node, whose ns index holds the prefix and whose name index
// holds the URI; a line of 0 means no source position is written.
struct Namespace {
    std::string prefix, uri;
    std::uint32_t line;
};

class Converter {
  public:
    explicit Converter(const AxmlDocument &doc) : doc_(doc) {}
    // The XmlNode of an element, with the namespaces declared around it.
    bool element(const AxmlNode &node, const std::vector<Namespace> &declared,
                 proto::Writer &out);
    // The XmlNodes of the nodes in `parent`, as children of `element`; the
    // namespace nodes among them declare their prefixes on the elements they
    // enclose.
    bool children(const AxmlNode &parent, const std::vector<Namespace> &declared,
                  proto::Writer &element);
    std::string error;

  private:
    bool attribute(const AxmlAttribute &a, proto::Writer &out);
    // Field 1 is the line; callers skip the message altogether when the line is 0.
    static proto::Writer source(std::uint32_t line) {
        proto::Writer s;
        if (line) s.varint(1, line);
        return s;
    }
    const std::string &str(std::uint32_t index) const { return doc_.string(index); }

    const AxmlDocument &doc_;
    int depth_ = 0;
};

bool Converter::attribute(const AxmlAttribute &a, proto::Writer &out) {
    if (a.ns != res::kNoIndex && !str(a.ns).empty()) out.string(kAttributeUri, str(a.ns));
    out.string(kAttributeName, str(a.name));
    proto::Writer item;
    std::string text;
    if (a.value.type == res::kTypeString) {
        // The string index comes from the file, so it is checked against the pool before str looks
        // it up.
        if (a.value.data >= doc_.pool().size()) {
            error = "the attribute " + str(a.name) + " names a string outside the pool";
            return false;
        }
        text = str(a.value.data);
        item = stringItem(text);
    } else if (!primitiveItem(a.value, item, error)) {
        error = "the attribute " + str(a.name) + " holds " + error;
        return false;
    } else if (a.raw != res::kNoIndex) {
        text = str(a.raw);
    }
    if (!text.empty()) out.string(kAttributeValue, text);
    if (const std::uint32_t id = doc_.resourceId(a.name)) out.varint(kAttributeResourceId, id);
    // The item is written for every attribute, even an empty one, since it carries the typed
    // value.
    out.message(kAttributeItem, item);
    return true;
}

bool Converter::element(const AxmlNode &node, const std::vector<Namespace> &declared,
                        proto::Writer &out) {
    // The reader nests what the file nests; a file nested deeper than any
    // real layout is refused rather than walked on the stack.
    if (++depth_ > 512) {
        error = "the XML is nested more than 512 elements deep";
        return false;
    }
    proto::Writer e;
    for (const Namespace &n : declared) {
        proto::Writer ns;
        if (!n.prefix.empty()) ns.string(1, n.prefix);
        ns.string(2, n.uri);
        if (n.line) ns.message(3, source(n.line));
        e.message(kElementNamespace, ns);
    }
    if (node.ns != res::kNoIndex && !str(node.ns).empty()) e.string(kElementUri, str(node.ns));
    e.string(kElementName, str(node.name));
    for (const AxmlAttribute &a : node.attributes) {
        proto::Writer attr;
        if (!attribute(a, attr)) return false;
        e.message(kElementAttribute, attr);
    }
    // The namespaces are already declared on this element, so its children start with none;
    // namespace nodes among them open new ones.
    if (!children(node, {}, e)) return false;
    out.message(kNodeElement, e);
    if (node.line) out.message(kNodeSource, source(node.line));
    --depth_;
    return true;
}

bool Converter::children(const AxmlNode &parent, const std::vector<Namespace> &declared,
                         proto::Writer &element) {
    for (const auto &child : parent.children) {
        const AxmlNode &c = *child;
        // A namespace node is not written as a node: its children are written here in place, and
        // each element directly among them declares the prefixes gathered so far. For example,
        // namespace a enclosing namespace b enclosing element E gives E both declarations.
        if (c.kind == AxmlNode::Kind::Namespace) {
            std::vector<Namespace> inner = declared;
            inner.push_back({str(c.ns), str(c.name), c.line});
            if (!children(c, inner, element)) return false;
            continue;
        }
        proto::Writer node;
        if (c.kind == AxmlNode::Kind::Text) {
            node.string(kNodeText, str(c.name));
            if (c.line) node.message(kNodeSource, source(c.line));
        } else if (!this->element(c, declared, node)) {
            return false;
        }
        element.message(kElementChild, node);
    }
    return true;
}

// The first element of the document and the namespaces around it.
const AxmlNode *rootElement(const std::vector<std::unique_ptr<AxmlNode>> &nodes,
                            std::vector<Namespace> &declared, const AxmlDocument &doc) {
    // Depth first: a namespace node whose subtree holds no element has its declaration popped
    // again, so declared ends with only the namespaces around the returned element. Elements after
    // the first are not looked at.
    for (const auto &n : nodes) {
        if (n->kind == AxmlNode::Kind::Element) return n.get();
        if (n->kind == AxmlNode::Kind::Namespace) {
            declared.push_back({doc.string(n->ns), doc.string(n->name), n->line});
            if (const AxmlNode *e = rootElement(n->children, declared, doc)) return e;
            declared.pop_back();
        }
    }
    return nullptr;
}

} // namespace

bool xmlNode(const AxmlDocument &doc, Bytes &out, std::string &error) {
    std::vector<Namespace> declared;
    const AxmlNode *root = rootElement(doc.roots(), declared, doc);
    // A document of text and namespace nodes only has no element to convert.
    if (!root) {
        error = "the XML file has no element";
        return false;
    }
    Converter c(doc);
    proto::Writer node;
    if (!c.element(*root, declared, node)) {
        error = c.error;
        return false;
    }
    out = node.take();
    return true;
}

bool xmlNode(const Bytes &binaryXml, Bytes &out, std::string &error) {
    AxmlDocument doc;
    const ResResult r = AxmlDocument::read(binaryXml, doc);
    if (!r) {
        error = "the binary XML cannot be read: " + r.message + " (offset " +
                std::to_string(r.offset) + ")";
        return false;
    }
    return xmlNode(doc, out, error);
}

} // namespace aab
} // namespace apkweld
