#include "native/arsc_edits.h"

#include "res/res_values.h"

namespace apkweld {

using namespace res;

namespace {

// The value the default configuration holds for a resource, or null.
const ArscEntry *defaultEntry(const ArscTable &table, const std::string &type,
                              std::uint32_t entryId) {
    const ArscPackage *pkg = table.app();
    for (const ArscType *t : pkg->types(pkg->typeId(type)))
        if (t->isDefaultConfig()) return t->entry(entryId);
    return nullptr;
}

// The element apktool decodes an array of the base as: a string-array
// or integer-array when its items are all of that kind (a first item that
// refers to a string or integer decides it), else a plain <array> (empty,
// or items of mixed kinds), whose items aapt types one by one.
ArrayKind decodedArrayKind(const ArscTable &table, const ArscEntry &e) {
    if (e.map.empty()) return ArrayKind::Empty;
    auto kindOf = [](const ResValue &v) {
        if (v.type == kTypeString) return ArrayKind::Strings;
        if (v.type == kTypeIntDec || v.type == kTypeIntHex) return ArrayKind::Integers;
        return ArrayKind::Typed;
    };
    const ArrayKind first = kindOf(e.map.front().second);
    for (const auto &item : e.map) {
        const ResValue &v = item.second;
        std::string target;
        if (v.type == kTypeReference && table.referenceName(v.data, target)) {
            if (target.compare(0, 7, "string/") == 0) return ArrayKind::Strings;
            if (target.compare(0, 9, "drawable/") == 0) return ArrayKind::Typed;
            if (target.compare(0, 8, "integer/") == 0) return ArrayKind::Integers;
        }
        if (first == ArrayKind::Typed || kindOf(v) != first) return ArrayKind::Typed;
    }
    return first;
}

// An item of a plain <array> as aapt types it: a boolean, whole number or
// colour, else a string. A text aapt might read as a float or dimension,
// or that starts like a reference, is left to the apktool route.
bool typedItem(const std::string &text, std::string &folded, ResValue &out) {
    if (!aaptStringValue(text, folded)) return false;
    if (!folded.empty() && (folded[0] == '@' || folded[0] == '?')) return false;
    std::string ignored;
    const Typed t = typeAttributeValue(folded,
                                       format::kString | format::kInteger | format::kBoolean |
                                           format::kColor | format::kFloat | format::kDimension |
                                           format::kFraction,
                                       out, ignored);
    if (t == Typed::Unsupported) return false;
    if (t == Typed::String) out.type = kTypeString;
    return true;
}

EditResult setArray(ArscTable &table, std::uint32_t entryId, const ScriptElement &set,
                    ArrayKinds &kinds) {
    const std::string name = set.attr("name");
    std::vector<std::string> texts;
    for (const auto &item : set.children)
        texts.push_back(item.text);
    if (texts.empty() && set.has("value")) texts.push_back(set.attr("value"));
    ArrayKind kind = ArrayKind::Empty;
    if (auto remembered = kinds.kinds.find(name); remembered != kinds.kinds.end()) {
        kind = remembered->second;
    } else if (const ArscEntry *e = defaultEntry(table, "array", entryId);
               e && !(!e->complex() && e->value.type == kTypeNull)) {
        if (!e->complex()) return EditResult::unsupported("the array " + name + " is no array");
        kind = decodedArrayKind(table, *e);
    } else {
        kind = ArrayKind::Strings; // a new array: the apktool route adds a string-array
    }
    if (kind == ArrayKind::Empty && !texts.empty()) {
        // An empty array takes the kind of its first items.
        bool integers = true;
        for (const auto &t : texts) {
            ResValue ignored;
            integers = integers && aaptInteger(t, ignored);
        }
        kind = integers ? ArrayKind::Integers : ArrayKind::Strings;
    }
    if (kind != ArrayKind::Empty) kinds.kinds[name] = kind;
    std::vector<ResValue> items;
    std::string error;
    for (const auto &t : texts) {
        ResValue v;
        std::string s;
        if (kind == ArrayKind::Integers) {
            if (!aaptInteger(t, v))
                return EditResult::unsupported("the item \"" + t + "\" of " + name);
        } else if (kind == ArrayKind::Typed) {
            if (!typedItem(t, s, v))
                return EditResult::unsupported("the item \"" + t + "\" of " + name);
        } else {
            if (!aaptStringValue(t, s))
                return EditResult::unsupported("the item \"" + t + "\" of " + name);
            v.type = kTypeString;
        }
        if (v.type == kTypeString && !table.poolString(s, v.data, error))
            return EditResult::unsupported(error);
        items.push_back(v);
    }
    if (!table.setArray("array", entryId, items, error)) return EditResult::unsupported(error);
    return EditResult::done();
}

} // namespace

EditResult modifyXmlValues(ArscTable &table, const ScriptElement &e, ArrayKinds &kinds) {
    const std::string type = e.attr("type");
    if (!table.app()) return EditResult::unsupported("the resource table has no package");
    for (const auto &set : e.children) {
        const std::string name = set.attr("name");
        std::string error;
        if (type != "array" && !set.has("value"))
            return EditResult::failed("<set_xml_value name=\"" + name +
                                      "\"> needs the attribute value" + at(set));
        std::uint32_t entryId = 0;
        if (!table.ensureEntry(type, name, entryId, error)) return EditResult::unsupported(error);
        if (type == "array") {
            if (EditResult r = setArray(table, entryId, set, kinds); !r) return r;
            continue;
        }
        const std::string value = set.attr("value");
        if (type == "string") {
            std::string s;
            if (!aaptStringValue(value, s))
                return EditResult::unsupported("the text \"" + value + "\" of " + name);
            if (!table.setString(type, entryId, s, error)) return EditResult::unsupported(error);
            continue;
        }
        // A file stands where the values file would declare a value (a
        // colour state list): the apktool route would declare it twice.
        for (const ArscType *t : table.app()->types(table.app()->typeId(type))) {
            const ArscEntry *old = t->entry(entryId);
            if (old && !old->complex() && old->value.type == kTypeString)
                return EditResult::unsupported("the " + type + " " + name + " is a file");
        }
        ResValue v;
        const bool ok = type == "bool"      ? aaptBool(value, v)
                        : type == "integer" ? aaptInteger(value, v)
                        : type == "color"   ? aaptColor(value, v)
                                            : false;
        if (!ok)
            return EditResult::unsupported("the value \"" + value + "\" of " + type + " " + name);
        if (!table.setValue(type, entryId, v, error)) return EditResult::unsupported(error);
    }
    return EditResult::done();
}

} // namespace apkweld
