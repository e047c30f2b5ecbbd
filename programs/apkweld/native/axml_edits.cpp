/*
 * Carries out script edits on binary XML (the manifest and res/xml files) so that they select,
 * match and change the same elements and attributes as the decoded text would show. ApktoolText
 * rebuilds that text: qualified names, attribute values and whole elements. In a manifest it hides
 * uses-sdk and the version attributes. selectElements and removeTags match tag selectors and
 * `contains` fragments against this text. setAttributeValue, modifyManifest and
 * changeManifestPackage change the AxmlDocument they are given in place. Each returns an
 * EditResult, where Unsupported means the text route's outcome cannot be reproduced here.
 */
#include "native/axml_edits.h"

#include "res/res_values.h"
#include "script/checks.h"
#include "script/package_rename.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace apkweld {

using namespace res;

namespace {

// A string value as apktool writes it in an attribute: a leading "#", "@"
// or "?" escaped, backslashes doubled, line breaks as \n, other control
// characters as \uXXXX, and the XML escapes.
std::string attributeText(const std::string &s) {
    // The text is handled as UTF-16 code units so that each unit can be tested. For example, "@x"
    // becomes "\@x" and a line break inside "a", "b" becomes the two characters backslash and n.
    const std::u16string units = utf8ToUtf16(s);
    std::u16string out;
    // Only the first unit gets the marker escape, so "#a#" is written "\#a#".
    if (!units.empty() && (units[0] == u'#' || units[0] == u'@' || units[0] == u'?')) out += u'\\';
    for (char16_t c : units) {
        switch (c) {
        case u'\\':
            out += u"\\\\";
            continue;
        case u'\n':
            out += u"\\n";
            continue;
        case u'"':
            out += u"&quot;";
            continue;
        case u'&':
            out += u"&amp;";
            continue;
        case u'<':
            out += u"&lt;";
            continue;
        case u'>':
            out += u"&gt;";
            continue;
        default:
            break;
        }
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c >= 0xfff0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
            for (const char *p = hex; *p; ++p)
                out += static_cast<char16_t>(*p);
            continue;
        }
        out += c;
    }
    return utf16ToUtf8(out);
}

// The test is by identity (pointer equality) with the document's root, not by name.
bool isRoot(const AxmlDocument &doc, const AxmlNode &n) { return doc.rootElement() == &n; }

// The elements a tag text selects, in document order, as the apktool route
// finds them in the decoded file.
EditResult selectElements(const AxmlDocument &doc, const ApktoolText &text, const std::string &tag,
                          std::vector<AxmlNode *> &out) {
    // parseTagSelector splits the tag into an element name and attribute conditions.
    std::string element;
    std::vector<TagCondition> conds;
    // A tag that does not parse selects nothing and is not an error here; the caller then reports
    // that no element matches.
    if (!parseTagSelector(tag, element, conds)) return EditResult::done();
    EditResult result;
    // A recursive generic lambda that is handed itself. The check of `result` at the top of the
    // loop ends the whole walk after the first value that cannot be compared.
    auto visit = [&](auto &self, const std::vector<std::unique_ptr<AxmlNode>> &nodes) -> void {
        for (const auto &n : nodes) {
            if (!result) return;
            // Hidden elements are never selected, but the walk still descends into their children
            // because the recursion below sits outside this test.
            if (n->kind == AxmlNode::Kind::Element && !text.hidden(*n)) {
                // An empty element name in the selector matches elements of any name.
                bool match = element.empty() || text.qualifiedName(n->ns, n->name) == element;
                for (const auto &cond : conds) {
                    if (!match) break;
                    bool found = false;
                    for (const auto &a : n->attributes) {
                        // Only the first visible attribute with the condition's qualified name is
                        // compared. Hidden version attributes are skipped, so a condition on them
                        // never matches.
                        if (text.hidden(*n, a) || text.qualifiedName(a.ns, a.name) != cond.name)
                            continue;
                        std::string v;
                        if (!text.value(a, v)) {
                            result = EditResult::unsupported("the value of " + cond.name +
                                                             " cannot be compared");
                            return;
                        }
                        // Exact comparison with the written text, so a reference must be given as
                        // its written form, such as "@string/x".
                        found = v == cond.value;
                        break;
                    }
                    // An element that lacks the attribute fails the condition.
                    match = found;
                }
                if (match) out.push_back(n.get());
            }
            // Text nodes carry no children; every other node is searched.
            if (n->kind != AxmlNode::Kind::Text) self(self, n->children);
        }
    };
    visit(visit, doc.roots());
    return result;
}

// "android:label" gives prefix "android" and name "label"; "label" gives an empty prefix. "a:b:c"
// and "a:" are rejected.
bool splitName(const std::string &qualified, std::string &prefix, std::string &name) {
    const std::size_t colon = qualified.find(':');
    prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
    name = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    return !name.empty() && name.find(':') == std::string::npos;
}

// `attr` arrives with its "android:" stripped, so it is "versionCode" or "versionName".
EditResult setVersion(AxmlDocument &doc, const std::string &attr, const std::string &value,
                      const ScriptElement &e) {
    AxmlNode *root = doc.rootElement();
    const AndroidAttribute *info = androidAttribute(attr);
    // Without a declared prefix for the android namespace, the attribute could not be written as
    // the text route would write it.
    if (doc.namespacePrefix(kAndroidNamespace).empty())
        return EditResult::unsupported("the manifest declares no android namespace");
    ResValue v;
    if (attr == "versionCode") {
        // At most 9 digits keeps the number below 10^9, so std::stoul cannot overflow and the
        // value fits both uint32 and int. For example, "123" is stored as decimal integer 123.
        bool digits = !value.empty() && value.size() <= 9;
        for (char c : value)
            if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
        if (!digits)
            return EditResult::failed("Version code \"" + value +
                                      "\" is not a whole number (up to 9 digits)" + at(e));
        v.type = kTypeIntDec;
        v.data = static_cast<std::uint32_t>(std::stoul(value));
        if (!doc.setAttribute(*root, kAndroidNamespace, attr, info->id, v, nullptr))
            return EditResult::unsupported("the manifest cannot take the version code");
        return EditResult::done();
    }
    // Bytes of UTF-8 above 0x7f pass, because the cast to unsigned char keeps them at 0x80 or
    // more; only bytes below 0x20 and backslashes are refused.
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\')
            return EditResult::unsupported("the version name holds a control character or a "
                                           "backslash");
    if (!doc.setStringAttribute(*root, kAndroidNamespace, attr, info->id, value))
        return EditResult::unsupported("the manifest cannot take the version name");
    return EditResult::done();
}

// Only elements with no namespace qualify.
bool isPermission(const AxmlDocument &doc, const AxmlNode &n) {
    if (n.kind != AxmlNode::Kind::Element || n.ns != kNoIndex) return false;
    const std::string &name = doc.string(n.name);
    return name == "uses-permission" || name == "uses-permission-sdk-23";
}

// Only direct children of the root are removed.
void resetPermissions(AxmlDocument &doc) {
    AxmlNode *root = doc.rootElement();
    std::vector<AxmlNode *> gone;
    // The permissions are gathered first and removed afterwards, so removeNode does not change
    // root->children while the loop walks it.
    for (const auto &c : root->children)
        if (isPermission(doc, *c)) gone.push_back(c.get());
    for (AxmlNode *n : gone)
        doc.removeNode(*n);
}

// The name may hold letters, digits, '_' and '.'. A name without a dot, such as "CAMERA", becomes
// "android.permission.CAMERA".
EditResult addPermission(AxmlDocument &doc, const ScriptElement &e) {
    std::string name = e.attr("name");
    bool valid = !name.empty();
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') valid = false;
    if (!valid) return EditResult::failed("Permission name \"" + name + "\" is not valid" + at(e));
    if (name.find('.') == std::string::npos) name = "android.permission." + name;
    if (doc.namespacePrefix(kAndroidNamespace).empty())
        return EditResult::unsupported("the manifest declares no android namespace");
    AxmlNode *root = doc.rootElement();
    const AxmlNode *application = nullptr;
    // One pass does two jobs: it returns early when the same permission exists, and it remembers
    // the first <application>.
    for (const auto &c : root->children) {
        if (c->kind != AxmlNode::Kind::Element) continue;
        if (isPermission(doc, *c)) {
            AxmlAttribute *a = doc.findAttribute(*c, kAndroidNamespace, "name");
            // Only a string-typed android:name is compared, so a name held as a reference does not
            // count as a duplicate.
            if (a && a->value.type == kTypeString && doc.string(a->value.data) == name)
                return EditResult::done();
        }
        if (!application && c->ns == kNoIndex && doc.string(c->name) == "application")
            application = c.get();
    }
    // The new element is anchored at the first <application> and takes its line. When there is
    // none, it takes the root's end line.
    AxmlNode *n = doc.insertElement(*root, application, "", "uses-permission",
                                    application ? application->line : root->endLine);
    if (!n ||
        !doc.setStringAttribute(*n, kAndroidNamespace, "name", androidAttribute("name")->id, name))
        return EditResult::unsupported("the manifest cannot take the permission");
    return EditResult::done();
}

// Removes the elements named `tag` whose text holds `fragment`; what lies
// inside a removed element goes with it.
EditResult removeTags(AxmlDocument &doc, const ApktoolText &text, AxmlNode &parent,
                      const std::string &tag, const std::string &fragment) {
    // A snapshot of the visible element children, so that removing one does not disturb the loop.
    std::vector<AxmlNode *> children;
    for (const auto &c : parent.children)
        if (c->kind == AxmlNode::Kind::Element && !text.hidden(*c)) children.push_back(c.get());
    for (AxmlNode *c : children) {
        // Unlike selectElements, only the exact qualified name is compared; the fragment plays the
        // part of the conditions.
        if (text.qualifiedName(c->ns, c->name) == tag) {
            std::string written;
            // When an element of the right name has unknowable text, the whole edit is
            // unsupported, even if the fragment would not have matched.
            if (!text.element(*c, written))
                return EditResult::unsupported("the text of a <" + tag +
                                               "> element cannot be known");
            // The fragment is searched in the element's full text, descendants included. For
            // example, `android:name="x"` matches any element whose text holds that attribute.
            if (written.find(fragment) != std::string::npos) {
                doc.removeNode(*c);
                // The children of a removed element are not searched further.
                continue;
            }
        }
        // Elements that do not match are searched in turn, to any depth.
        if (EditResult r = removeTags(doc, text, *c, tag, fragment); !r) return r;
    }
    return EditResult::done();
}

} // namespace

//--- ApktoolText -------------------------------------------------------------------

std::string ApktoolText::qualifiedName(std::uint32_t ns, std::uint32_t name) const {
    // An attribute or element with no namespace is written bare. So is one whose URI has no
    // declared prefix.
    if (ns == kNoIndex) return doc_.string(name);
    const std::string prefix = doc_.namespacePrefix(doc_.string(ns));
    return prefix.empty() ? doc_.string(name) : prefix + ":" + doc_.string(name);
}

// Produces the text between the quotes. A false return means the route's text cannot be known, and
// callers treat that as unsupported.
bool ApktoolText::value(const AxmlAttribute &a, std::string &out) const {
    const ResValue &v = a.value;
    const AndroidAttribute *known =
        doc_.string(a.ns) == kAndroidNamespace ? androidAttribute(doc_.string(a.name)) : nullptr;
    // A known android attribute counts only when the document's resource id for the name is the
    // framework id.
    if (known && known->id != doc_.resourceId(a.name)) known = nullptr;
    // An integer is written as a number when the attribute's formats allow integers or when it has
    // no resource id; otherwise it would be an enum or flag name.
    const bool plainNumber =
        (known && (known->formats & format::kInteger)) || doc_.resourceId(a.name) == 0;
    // The longest output is "0x%08X", 10 characters plus the terminator; "%d" takes at most 11.
    char buffer[16];
    switch (v.type) {
    case kTypeString:
        out = attributeText(doc_.string(v.data));
        return true;
    case kTypeBoolean:
        out = v.data ? "true" : "false";
        return true;
    case kTypeIntDec:
    case kTypeIntHex:
        // An integer of an enum or flags attribute is written as its name.
        if (!plainNumber) return false;
        // An attribute without a resource id that kept its raw string is written with that string
        // rather than the number.
        if (a.raw != kNoIndex && doc_.resourceId(a.name) == 0) {
            out = attributeText(doc_.string(a.raw));
            return true;
        }
        // Decimal values are read as signed, so data 0xFFFFFFFF is written "-1"; hex values are
        // written as, for example, "0x0000001F".
        if (v.type == kTypeIntDec)
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v.data));
        else std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(v.data));
        out = buffer;
        return true;
    case kTypeArgb8:
    case kTypeRgb8:
    case kTypeArgb4:
    case kTypeRgb4:
        // Every colour kind is written with eight lowercase hex digits, alpha included: data
        // 0xff112233 gives "#ff112233".
        std::snprintf(buffer, sizeof buffer, "#%08x", static_cast<unsigned>(v.data));
        out = buffer;
        return true;
    case kTypeReference:
    case kTypeAttribute: {
        // A reference of id 0 is "@null"; an attribute reference of id 0 goes on to the name
        // lookup.
        if (v.type == kTypeReference && v.data == 0) {
            out = "@null";
            return true;
        }
        std::string name;
        // Names come only from the app's table. With no table, or an id it does not resolve, the
        // text is unknown.
        if (!table_ || !table_->referenceName(v.data, name)) return false;
        out = (v.type == kTypeReference ? "@" : "?") + name;
        return true;
    }
    default:
        return false;
    }
}

// Only in a manifest, and only a namespace-free uses-sdk directly under the root.
bool ApktoolText::hidden(const AxmlNode &node) const {
    return manifest_ && node.parent && isRoot(doc_, *node.parent) && node.ns == kNoIndex &&
           doc_.string(node.name) == "uses-sdk";
}

bool ApktoolText::hidden(const AxmlNode &node, const AxmlAttribute &a) const {
    // Only the root's android:versionCode and android:versionName are hidden.
    if (!manifest_ || !isRoot(doc_, node) || doc_.string(a.ns) != kAndroidNamespace) return false;
    const std::string &name = doc_.string(a.name);
    return name == "versionCode" || name == "versionName";
}

// The text is appended to `out` rather than assigned, so the recursion builds one string for the
// whole subtree.
bool ApktoolText::element(const AxmlNode &node, std::string &out) const {
    // The root carries the namespace declarations, which no edit needs.
    if (node.kind != AxmlNode::Kind::Element || isRoot(doc_, node)) return false;
    const std::string name = qualifiedName(node.ns, node.name);
    out += "<" + name;
    // An XML editor writes a file's attributes sorted by name, and the ones
    // an edit added after them.
    std::vector<const AxmlAttribute *> attributes;
    for (const auto &a : node.attributes)
        if (!hidden(node, a)) attributes.push_back(&a);
    // Ordered by `added` first. Attributes the file already had (added == 0) come first, sorted by
    // name. Added ones keep their relative order because the sort is stable. For example, added
    // values 0, 0, 2, 1 end in the order name-sorted 0s, then 1, then 2.
    std::stable_sort(
        attributes.begin(), attributes.end(), [&](const AxmlAttribute *x, const AxmlAttribute *y) {
            if (x->added != y->added) return x->added < y->added;
            return x->added == 0 && qualifiedName(x->ns, x->name) < qualifiedName(y->ns, y->name);
        });
    for (const AxmlAttribute *a : attributes) {
        std::string v;
        if (!value(*a, v)) return false;
        out += " " + qualifiedName(a->ns, a->name) + "=\"" + v + "\"";
    }
    bool any = false;
    for (const auto &c : node.children) {
        // A text child, or any other non-element, makes the element's text unknown.
        if (c->kind != AxmlNode::Kind::Element) return false;
        if (hidden(*c)) continue;
        // ">" is written only before the first visible child. An element whose children are all
        // hidden closes as "/>".
        if (!any) out += ">";
        any = true;
        if (!element(*c, out)) return false;
    }
    out += any ? "</" + name + ">" : "/>";
    return true;
}

//--- the edits ---------------------------------------------------------------------

EditResult setAttributeValue(AxmlDocument &doc, const ArscTable *table, const std::string &fileName,
                             const ScriptElement &e) {
    // Manifest mode, with its hidden elements and version handling, needs this exact name.
    const bool manifest = fileName == "AndroidManifest.xml";
    const std::string tag = e.attr("tag"), attr = e.attr("attribute"), value = e.attr("value");
    ApktoolText text(doc, table, manifest);
    std::vector<AxmlNode *> nodes;
    // Selection comes first, so an edit whose tag matches nothing fails even for the version
    // attributes.
    if (EditResult r = selectElements(doc, text, tag, nodes); !r) return r;
    if (nodes.empty())
        return EditResult::failed("No element matches " + tag + " in " + fileName + at(e));
    if (manifest && tag == "manifest" &&
        (attr == "android:versionCode" || attr == "android:versionName"))
        return setVersion(doc, attr.substr(8), value, e);

    std::string prefix, name, uri;
    if (!splitName(attr, prefix, name))
        return EditResult::unsupported("the attribute name " + attr);
    std::uint32_t resId = 0, formats = 0;
    // A prefixed attribute must map to the android namespace and be one of the known android
    // attributes, which supplies its resource id and formats.
    if (!prefix.empty()) {
        uri = doc.namespaceUri(prefix);
        const AndroidAttribute *info = uri == kAndroidNamespace ? androidAttribute(name) : nullptr;
        if (!info) return EditResult::unsupported("the attribute " + attr);
        resId = info->id;
        formats = info->formats;
    } else if (manifest && name == "package" && nodes.size() == 1 && isRoot(doc, *nodes[0])) {
        formats = format::kString;
    } else {
        return EditResult::unsupported("the attribute " + attr);
    }
    ResValue v;
    std::string s;
    // typeAttributeValue yields either a typed ResValue in `v` or a string in `s`, as `typed`
    // says.
    const Typed typed = typeAttributeValue(value, formats, v, s);
    if (typed == Typed::Unsupported)
        return EditResult::unsupported("the value \"" + value + "\" of " + attr);
    for (AxmlNode *n : nodes) {
        // An existing attribute of the same name with a different resource id is not replaced.
        const AxmlAttribute *old = doc.findAttribute(*n, uri, name);
        if (old && doc.resourceId(old->name) != resId)
            return EditResult::unsupported("the attribute " + attr + " of another resource id");
        const bool ok = typed == Typed::String ? doc.setStringAttribute(*n, uri, name, resId, s)
                                               : doc.setAttribute(*n, uri, name, resId, v, nullptr);
        if (!ok) return EditResult::unsupported("the file cannot take the attribute " + attr);
    }
    return EditResult::done();
}

// Children run in order and stop at the first that does not come to done. A child of any other
// name leaves `r` at its default, done, and is passed over.
EditResult modifyManifest(AxmlDocument &manifest, const ArscTable *table, const ScriptElement &e) {
    for (const auto &c : e.children) {
        EditResult r;
        if (c.name == "set_attribute_value") {
            r = setAttributeValue(manifest, table, "AndroidManifest.xml", c);
        } else if (c.name == "reset_permissions") {
            resetPermissions(manifest);
        } else if (c.name == "add_permission") {
            r = addPermission(manifest, c);
        } else if (c.name == "remove_tag") {
            // Nothing to remove is not an error: the base may lack the element.
            ApktoolText text(manifest, table, true);
            r = removeTags(manifest, text, *manifest.rootElement(), c.attr("tag"),
                           c.attr("contains"));
        }
        if (!r) return r;
    }
    return EditResult::done();
}

// The new name is checked before anything changes.
EditResult changeManifestPackage(AxmlDocument &manifest, const ScriptElement &e) {
    const std::string from = e.attr("old"), to = e.attr("new");
    std::string error;
    if (!validPackageName(to, error)) return EditResult::failed(error + at(e));
    AxmlNode *root = manifest.rootElement();
    AxmlAttribute *package = manifest.findAttribute(*root, "", "package");
    // A package that is missing or not a string reads as empty, so the comparison with `old`
    // fails.
    const std::string current = package && package->value.type == kTypeString
                                    ? manifest.string(package->value.data)
                                    : std::string();
    if (current != from)
        return EditResult::failed("The base APK's package is " + current + ", not " + from + at(e));
    if (from == to) return EditResult::done();
    // The root's package takes resource id 0, since it has no android attribute id.
    if (!manifest.setStringAttribute(*root, "", "package", 0, to))
        return EditResult::unsupported("the manifest cannot take the package name");
    // The names below the root that name the old package follow it (full
    // class names of activities, authorities, processes, permissions...).
    auto rename = [&](auto &self, AxmlNode &node) -> bool {
        for (auto &c : node.children) {
            if (c->kind != AxmlNode::Kind::Element) continue;
            const std::string element = manifest.string(c->name);
            // Changes are gathered first and made afterwards, so setStringAttribute does not alter
            // c->attributes while the loop walks it.
            std::vector<std::pair<std::string, std::string>> changes; // uri, name
            std::vector<std::string> values;
            for (const auto &a : c->attributes) {
                if (a.value.type != kTypeString) continue;
                const std::string uri = manifest.string(a.ns), name = manifest.string(a.name);
                const std::string qualified =
                    (a.ns != kNoIndex && uri == kAndroidNamespace ? "android:" : "") + name;
                const std::string value = manifest.string(a.value.data);
                // renamedPackageValue decides, per element and attribute, whether the value names
                // the old package. An unchanged result leaves the attribute alone.
                const std::string renamed = renamedPackageValue(element, qualified, value, from, to);
                if (renamed == value) continue;
                changes.emplace_back(uri, name);
                values.push_back(renamed);
            }
            for (std::size_t i = 0; i < changes.size(); ++i) {
                const auto &[uri, name] = changes[i];
                // The attribute is found again to carry its own resource id into the new value.
                AxmlAttribute *a = manifest.findAttribute(*c, uri, name);
                if (!manifest.setStringAttribute(*c, uri, name, manifest.resourceId(a->name),
                                                 values[i]))
                    return false;
            }
            // Descendants are renamed after the element's own attributes.
            if (!self(self, *c)) return false;
        }
        return true;
    };
    if (!rename(rename, *root))
        return EditResult::unsupported("the manifest cannot take the new names");
    return EditResult::done();
}

} // namespace apkweld
