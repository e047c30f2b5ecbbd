/*
 * Converts a parsed resources.arsc with exactly one package into the serialized ResourceTable of
 * an App Bundle. resourceTable builds one Converter, whose package method walks each type spec and
 * every configuration's entry for each entry id. value picks between a compound value (bag), a
 * file reference and a plain Item, and bag and item do the per-kind encoding. Every failure stops
 * the walk at once, with the reason left in Converter::error. File paths the table references are
 * collected once each into TableResult::files while converting.
 */
#include "bundle/proto_table.h"

#include "bundle/proto_values.h"

#include <climits>
#include <cstdio>
#include <set>

namespace apkweld {
namespace aab {

using namespace res;

namespace {

// Entry flag bit marking a weak resource; value copies it into Value.weak.
constexpr std::uint16_t kEntryWeak = 0x0004;
// The names of the bag entries of attributes and plurals (ResTable_map).
constexpr std::uint32_t kAttrType = 0x01000000, kAttrMin = 0x01000001, kAttrMax = 0x01000002,
                        kAttrL10n = 0x01000003, kAttrOther = 0x01000004,
                        kAttrMany = 0x01000009;

// Fields of Value and CompoundValue.
enum : std::uint32_t { kValueWeak = 3, kValueItem = 4, kValueCompound = 5 };
enum : std::uint32_t {
    kCompoundAttr = 1,
    kCompoundStyle = 2,
    kCompoundArray = 4,
    kCompoundPlural = 5
};

// Formats an id as eight zero-padded hex digits for error texts, for example 0x7f020005.
std::string resId(std::uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", id);
    return buf;
}

bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A Reference message to a plain resource. An id of 0 writes no field, so the message stays empty,
// as proto3 leaves a zero default unwritten.
proto::Writer referenceTo(std::uint32_t id) {
    proto::Writer r;
    if (id) r.varint(2, id);
    return r;
}

// Holds the table being read and the result being filled, so nested calls can reach the global
// string pool and record referenced files. Only package is called from outside.
class Converter {
  public:
    Converter(const ArscTable &t, TableResult &out) : t_(t), out_(out) {}
    bool package(const ArscPackage &p, proto::Writer &out);
    // The reason for the most recent failure. Nested calls overwrite it or get it prefixed by
    // package.
    std::string error;

  private:
    // An Item of any value: strings from the global pool (styled when the
    // pool styles them), the rest through primitiveItem.
    bool item(const ResValue &v, proto::Writer &out);
    bool value(const std::string &type, const ArscEntry &e, proto::Writer &out);
    bool bag(const std::string &type, const ArscEntry &e, proto::Writer &compound);

    const ArscTable &t_;
    TableResult &out_;
    // Paths already added to out_.files. It keeps a file referenced from several configurations
    // listed once.
    std::set<std::string> files_;
};

bool Converter::item(const ResValue &v, proto::Writer &out) {
    if (v.type != kTypeString) return primitiveItem(v, out, error);
    const StringPool &pool = t_.strings();
    // A string index at or past the pool size is refused rather than read.
    if (v.data >= pool.size()) {
        error = "a value names a string outside the pool";
        return false;
    }
    const auto spans = pool.spans(v.data);
    if (spans.empty()) {
        out = stringItem(pool.at(v.data));
        return true;
    }
    // A styled string is written as its text in field 1 and one span message per style run in
    // field 2. Each span holds the tag name from the same pool and its first and last character
    // indices; a 0 index is left out as the proto default.
    proto::Writer styled;
    styled.string(1, pool.at(v.data));
    for (const auto &s : spans) {
        proto::Writer span;
        span.string(1, pool.at(s.name));
        if (s.first) span.varint(2, s.first);
        if (s.last) span.varint(3, s.last);
        styled.message(2, span);
    }
    out.message(kItemStyledStr, styled);
    return true;
}

bool Converter::bag(const std::string &type, const ArscEntry &e, proto::Writer &compound) {
    proto::Writer v;
    // Attribute bag. Type, min and max are taken from their reserved map names; every other map
    // name is an enum or flag symbol, holding a reference to the symbol and its value and type.
    if (type == "attr" || type == "^attr-private") {
        std::uint32_t format = 0;
        std::int32_t minInt = INT_MIN, maxInt = INT_MAX;
        proto::Writer symbols;
        for (const auto &[name, val] : e.map) {
            if (name == kAttrType) format = val.data;
            else if (name == kAttrMin) minInt = static_cast<std::int32_t>(val.data);
            else if (name == kAttrMax) maxInt = static_cast<std::int32_t>(val.data);
            else if (name == kAttrL10n) {
                error = "an attribute with a localization rule";
                return false;
            } else {
                proto::Writer symbol;
                symbol.message(3, referenceTo(name));
                if (val.data) symbol.varint(4, val.data);
                if (val.type) symbol.varint(5, val.type);
                symbols.message(4, symbol);
            }
        }
        // aapt2 writes the limits back only when they differ from these.
        if (format) v.varint(1, format);
        // Both limits are always written, even when they are the defaults INT_MIN and INT_MAX.
        v.int32(2, minInt);
        v.int32(3, maxInt);
        Bytes all = v.take();
        // The symbol bytes are appended after the attribute's own fields, inside one
        // length-delimited field. The wire format allows fields in any order, so this reads the
        // same as writing them in sequence.
        all.insert(all.end(), symbols.data().begin(), symbols.data().end());
        compound.bytes(kCompoundAttr, all);
        return true;
    }
    // Array elements keep the map's order, and the map names are ignored. Any element that fails
    // item ends the whole conversion.
    if (type == "array") {
        if (e.parent) {
            error = "an array with a parent";
            return false;
        }
        for (const auto &[name, val] : e.map) {
            (void)name;
            proto::Writer element, it;
            if (!item(val, it)) return false;
            element.message(3, it);
            v.message(1, element);
        }
        compound.message(kCompoundArray, v);
        return true;
    }
    if (type == "plurals") {
        for (const auto &[name, val] : e.map) {
            // Only the map names from OTHER through MANY are plural quantities; anything else,
            // such as a parent style's attribute, is refused.
            if (name < kAttrOther || name > kAttrMany) {
                error = "a plural of quantity " + resId(name);
                return false;
            }
            // ZERO..OTHER of the bundle form from the bag's OTHER, ZERO, ONE...
            const std::uint32_t arity = name == kAttrOther ? 5 : name - kAttrOther - 1;
            proto::Writer entry, it;
            if (arity) entry.varint(3, arity);
            if (!item(val, it)) return false;
            entry.message(4, it);
            v.message(1, entry);
        }
        compound.message(kCompoundPlural, v);
        return true;
    }
    // Every other bag is a style (aapt keeps themes and styles so).
    if (e.parent) v.message(1, referenceTo(e.parent));
    for (const auto &[name, val] : e.map) {
        proto::Writer entry, it;
        entry.message(3, referenceTo(name));
        if (!item(val, it)) return false;
        entry.message(4, it);
        v.message(3, entry);
    }
    compound.message(kCompoundStyle, v);
    return true;
}

bool Converter::value(const std::string &type, const ArscEntry &e, proto::Writer &out) {
    // Weak is recorded before the value itself and applies to simple and complex entries alike.
    if (e.flags & kEntryWeak) out.boolean(kValueWeak, true);
    if (e.complex()) {
        proto::Writer compound;
        if (!bag(type, e, compound)) return false;
        out.message(kValueCompound, compound);
        return true;
    }
    proto::Writer it;
    const ResValue &v = e.value;
    // An id resource whose value is boolean false becomes the empty Id item instead of a primitive
    // false.
    if (type == "id" && v.type == kTypeBoolean && v.data == 0) {
        it.emptyMessage(kItemId);
    } else if (v.type == kTypeString && type != "string" && v.data < t_.strings().size() &&
               t_.strings().at(v.data).compare(0, 4, "res/") == 0 &&
               t_.strings().spans(v.data).empty()) {
        // A file of the package: XML files (but raw ones) are held as
        // protobuf XML in a bundle, the rest as they are.
        const std::string &path = t_.strings().at(v.data);
        proto::Writer file;
        file.string(1, path);
        // Raw resources are never marked as XML or PNG, even with those extensions. Any other
        // extension is written with no file type.
        const bool xml = type != "raw" && endsWith(path, ".xml");
        if (xml) file.varint(2, 3);                                       // PROTO_XML
        else if (type != "raw" && endsWith(path, ".png")) file.varint(2, 1); // PNG
        it.message(kItemFile, file);
        // Only the first sight of a path adds it to out_.files, so the list order follows the
        // first configuration that refers to each file.
        if (files_.insert(path).second) out_.files.push_back({path, xml});
    } else if (!item(v, it)) {
        return false;
    }
    out.message(kValueItem, it);
    return true;
}

bool Converter::package(const ArscPackage &p, proto::Writer &out) {
    proto::Writer id;
    id.varint(1, p.id);
    out.message(1, id);
    out.string(2, p.packageName());
    for (const ArscChunk &c : p.chunks) {
        if (c.kind == ArscChunk::Kind::Other) {
            // The error shows the chunk's type from its first two bytes, or 0 when fewer than two
            // are held.
            error = "a chunk of type " + resId(c.raw.size() >= 2 ? get16(c.raw.data()) : 0) +
                    " (a shared library or overlayable resources)";
            return false;
        }
        // Only type spec chunks start a type. The configured types for the spec's id are fetched
        // from the package through p.types.
        if (c.kind != ArscChunk::Kind::Spec) continue;
        const ArscTypeSpec &spec = c.spec;
        const std::string typeName = p.typeName(spec.id);
        const auto types = p.types(spec.id);
        proto::Writer type;
        proto::Writer typeId;
        typeId.varint(1, spec.id);
        type.message(1, typeId);
        type.string(2, typeName);
        bool any = false;
        // Every entry id the spec declares is tried. An id with no value in any configuration is
        // left out, and a type with no entries at all is dropped.
        for (std::uint32_t entryId = 0; entryId < spec.flags.size(); ++entryId) {
            proto::Writer entry;
            bool hasValue = false;
            for (const ArscType *t : types) {
                const ArscEntry *e = t->entry(entryId);
                if (!e) continue;
                // The entry's id, name and visibility are written once, from the first
                // configuration that holds it. Later configurations add only another ConfigValue.
                if (!hasValue) {
                    proto::Writer eid;
                    if (entryId) eid.varint(1, entryId);
                    entry.message(1, eid);
                    entry.string(2, p.keyStrings.at(e->key));
                    if (spec.flags[entryId] & kSpecPublic) {
                        proto::Writer visibility;
                        visibility.varint(1, 2); // PUBLIC
                        entry.message(3, visibility);
                    }
                    hasValue = true;
                }
                proto::Writer configValue, config, val;
                // The full resource id, only for the error text. For example, package 0x7f, type 2
                // and entry 5 give 0x7f020005.
                const std::uint32_t full = (p.id << 24) | (std::uint32_t(spec.id) << 16) | entryId;
                // The nested reason from configuration or value is wrapped with the resource's
                // name and id, so the caller sees which resource failed.
                if (!configuration(t->config, config, error) || !value(typeName, *e, val)) {
                    error = "The resource " + typeName + "/" + p.keyStrings.at(e->key) + " (" +
                            resId(full) + ") holds " + error;
                    return false;
                }
                configValue.message(1, config);
                configValue.message(2, val);
                entry.message(6, configValue);
            }
            if (hasValue) {
                type.message(3, entry);
                any = true;
            }
        }
        if (any) out.message(3, type);
    }
    return true;
}

} // namespace

// out is reset first, so a successful call never carries files from an earlier call. A table with
// zero or two or more packages is refused before any conversion.
bool resourceTable(const ArscTable &arsc, TableResult &out, std::string &error) {
    out = TableResult();
    if (arsc.packages().size() != 1) {
        error = "The resource table holds " + std::to_string(arsc.packages().size()) +
                " packages; a bundle's base module holds the app's own only";
        return false;
    }
    Converter c(arsc, out);
    proto::Writer package;
    if (!c.package(arsc.packages().front(), package)) {
        error = c.error;
        return false;
    }
    proto::Writer table;
    // The package goes in field 2 and the tool name and version in field 4 of the ResourceTable.
    table.message(2, package);
    proto::Writer tool;
    tool.string(1, "apkweld");
    tool.string(2, "1.0");
    table.message(4, tool);
    out.table = table.take();
    return true;
}

} // namespace aab
} // namespace apkweld
