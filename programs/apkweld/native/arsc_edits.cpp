#include "native/arsc_edits.h"

#include "res/res_values.h"

namespace apkweld {

using namespace res;

namespace {

std::string at(const ScriptElement &e) { return " (line " + std::to_string(e.line) + ")"; }

// The value the default configuration holds for a resource, or null.
const ArscEntry *defaultEntry(const ArscTable &table, const std::string &type,
                              std::uint32_t entryId) {
    const ArscPackage *pkg = table.app();
    for (const ArscType *t : pkg->types(pkg->typeId(type)))
        if (t->isDefaultConfig()) return t->entry(entryId);
    return nullptr;
}

// Whether an array holds integers, as apktool decodes it: a string-array
// when every item is a string, an integer-array when every item is a whole
// number. False with unsupported set for anything else.
bool arrayKind(const ArscTable &table, std::uint32_t entryId, bool &integers, bool &known) {
    const ArscEntry *e = defaultEntry(table, "array", entryId);
    known = false;
    if (!e || (!e->complex() && e->value.type == kTypeNull)) return true; // a new array
    if (!e->complex() || e->map.empty()) return false;
    bool strings = true, numbers = true;
    for (const auto &item : e->map) {
        strings = strings && item.second.type == kTypeString;
        numbers = numbers && (item.second.type == kTypeIntDec || item.second.type == kTypeIntHex);
    }
    if (!strings && !numbers) return false;
    integers = numbers;
    known = true;
    return true;
}

EditResult setArray(ArscTable &table, std::uint32_t entryId, const ScriptElement &set,
                    ArrayKinds &kinds) {
    const std::string name = set.attr("name");
    bool integers = false;
    auto remembered = kinds.integers.find(name);
    if (remembered != kinds.integers.end()) {
        integers = remembered->second;
    } else {
        bool known = false;
        if (!arrayKind(table, entryId, integers, known))
            return EditResult::unsupported("the array " + name + " holds values of mixed types");
        kinds.integers[name] = integers;
    }
    std::vector<std::string> texts;
    for (const auto &item : set.children)
        texts.push_back(item.text);
    if (texts.empty() && set.has("value")) texts.push_back(set.attr("value"));
    std::vector<ResValue> items;
    std::string error;
    for (const auto &t : texts) {
        ResValue v;
        if (integers) {
            if (!aaptInteger(t, v))
                return EditResult::unsupported("the item \"" + t + "\" of " + name);
        } else {
            std::string s;
            if (!aaptStringValue(t, s))
                return EditResult::unsupported("the item \"" + t + "\" of " + name);
            v.type = kTypeString;
            if (!table.poolString(s, v.data, error)) return EditResult::unsupported(error);
        }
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
