// Sorting a DEX model again after an edit: the index tables in the order the
// runtime checks, entries that became equal merged, and every index in the
// file renumbered; then the lists inside items that are sorted by index.
#include "dex/dex_model.h"

#include <algorithm>
#include <numeric>

namespace apkweld::dex {

namespace {

// The UTF-16 code unit that starts at s[i]; moves i past it.
std::uint16_t nextUnit(const std::string &s, std::size_t &i) {
    // Decodes one unit of the Modified UTF-8 that DEX string data holds. A lead byte below 0x80 is
    // one byte, one of the form 110xxxxx starts two bytes, and any other lead byte is read as the
    // start of three.
    const auto b = static_cast<std::uint8_t>(s[i]);
    auto at = [&](std::size_t k) {
        // A continuation byte past the end of the string reads as zero bits, so a truncated
        // sequence still yields a unit. In that case i may step past s.size(), and the caller's
        // loop condition then stops.
        return k < s.size() ? static_cast<std::uint8_t>(s[k]) & 0x3f : 0;
    };
    if (b < 0x80) {
        i += 1;
        return b;
    }
    if ((b & 0xe0) == 0xc0) {
        // Two-byte form: five bits from the lead byte and six from the next, so C3 A9 gives (0x03
        // << 6) | 0x29 = 0xE9. The two-byte form C0 80 gives unit 0.
        std::uint16_t u = static_cast<std::uint16_t>((b & 0x1f) << 6 | at(i + 1));
        i += 2;
        return u;
    }
    // Three-byte form: four, six and six bits, so E4 B8 80 gives 0x4 << 12 | 0x38 << 6 | 0x00 =
    // 0x4E00. Surrogate halves come out as separate units, so comparison is by UTF-16 unit and not
    // by code point.
    std::uint16_t u = static_cast<std::uint16_t>((b & 0x0f) << 12 | at(i + 1) << 6 | at(i + 2));
    i += 3;
    return u;
}

// The new index of each old one.
template <class I> struct Renumber {
    std::vector<std::uint32_t> to;
    // Maps an old index to its new one. The none value passes through unchanged, so optional
    // references stay empty. The renumbering must have been built for the table that the index
    // points into.
    I operator()(I i) const { return i.none() ? i : I(to[i.value]); }
};

template <class T, class Less, class I>
void placeInOrder(std::vector<T> &items, const std::vector<std::uint32_t> &order, Less less,
                  Renumber<I> &renumber);

// Sorts `items` with `less`, merges neighbours that compare equal (the first
// stays) and returns the renumbering.
template <class T, class Less, class I>
void sortTable(std::vector<T> &items, Less less, Renumber<I> &renumber) {
    // Sorts positions rather than items, so the old position of each item is still known when the
    // renumbering is built. stable_sort keeps equal items in their old order, so the first of a
    // group of equals is the one that survives the merge.
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(items[a], items[b]); });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    renumber.to.assign(items.size(), 0);
    placeInOrder(items, order, less, renumber);
}

// Lays items out in `order`, merging neighbours that compare equal; each
// item is visited once, so it is moved, not copied.
template <class T, class Less, class I>
void placeInOrder(std::vector<T> &items, const std::vector<std::uint32_t> &order, Less less,
                  Renumber<I> &renumber) {
    std::vector<T> sorted;
    sorted.reserve(items.size());
    renumber.to.assign(items.size(), 0);
    // Since order is sorted by less, an item that is not greater than the last kept one equals it.
    // Such an item is dropped, and its old index maps to the kept one. For example, old items [b,
    // a, b] give order [1, 0, 2], sorted [a, b] and to = [1, 0, 1].
    for (std::uint32_t old : order) {
        if (sorted.empty() || less(sorted.back(), items[old])) sorted.push_back(std::move(items[old]));
        renumber.to[old] = static_cast<std::uint32_t>(sorted.size() - 1);
    }
    // The items left behind are dropped with the old vector; each old index still has an entry in
    // renumber.to.
    items = std::move(sorted);
}

// The same for a table that was sorted before some of its items changed:
// the unchanged ones keep their order, the changed ones are sorted among
// themselves and merged in (one pass, where a full sort compares each item
// log n times). Falls back to sorting everything when the unchanged ones
// are out of order.
template <class T, class Less, class I>
void resortTable(std::vector<T> &items, const std::vector<char> &changed, Less less,
                 Renumber<I> &renumber) {
    std::vector<std::uint32_t> kept, moved;
    // changed needs one entry per item; sortTables checks the sizes before it takes this path.
    for (std::uint32_t i = 0; i < items.size(); ++i) (changed[i] ? moved : kept).push_back(i);
    // The merge is only correct when the unchanged items are already in order. One pair out of
    // order means the table was not sorted before, so a full sort is done instead.
    for (std::size_t k = 1; k < kept.size(); ++k)
        if (less(items[kept[k]], items[kept[k - 1]])) {
            sortTable(items, less, renumber);
            return;
        }
    const auto byItem = [&](std::uint32_t a, std::uint32_t b) { return less(items[a], items[b]); };
    // The changed items are sorted among themselves. std::merge then interleaves the two sorted
    // position lists, taking from kept first on ties. So for kept [0, 2] holding a and c, and
    // moved [1] now holding b, order is [0, 1, 2].
    std::stable_sort(moved.begin(), moved.end(), byItem);
    std::vector<std::uint32_t> order(items.size());
    std::merge(kept.begin(), kept.end(), moved.begin(), moved.end(), order.begin(), byItem);
    placeInOrder(items, order, less, renumber);
}

// The value a static field has when its encoded array holds no entry for it. That is a zero of the
// primitive type its descriptor starts with, or null for any other descriptor; an empty descriptor
// is treated as a reference.
EncodedValue defaultValue(const std::string &descriptor) {
    EncodedValue v;
    switch (descriptor.empty() ? 'L' : descriptor[0]) {
    case 'Z': v.type = ValueType::Boolean; break;
    case 'B': v.type = ValueType::Byte; break;
    case 'S': v.type = ValueType::Short; break;
    case 'C': v.type = ValueType::Char; break;
    case 'I': v.type = ValueType::Int; break;
    case 'J': v.type = ValueType::Long; break;
    case 'F': v.type = ValueType::Float; break;
    case 'D': v.type = ValueType::Double; break;
    default: v.type = ValueType::Null; break;
    }
    return v;
}

bool isDefault(const EncodedValue &v, const std::string &descriptor) {
    const EncodedValue d = defaultValue(descriptor);
    // A Boolean keeps its value in arg, not in bits, so both must be zero for false to count as
    // the default.
    return v.type == d.type && v.bits == 0 && (v.type != ValueType::Boolean || v.arg == 0);
}

class Sorter {
  public:
    Sorter(DexFile &f, const std::vector<char> *changedStrings)
        : f_(f), changedStrings_(changedStrings) {}
    DexResult run();

  private:
    // Records only the first refusal. Later calls return false without overwriting, so the
    // reported offset and message are those of the first problem.
    bool refuse(std::size_t offset, const std::string &message) {
        if (result_.ok) {
            result_.ok = false;
            result_.unsupported = true;
            result_.offset = offset;
            result_.message = message;
        }
        return false;
    }
    void sortTables();
    void value(EncodedValue &v);
    bool elements(std::vector<AnnotationElement> &elements, TypeIdx type);
    bool code(Code &c);
    bool classData();
    bool annotations();
    bool uniqueClasses();
    std::string methodOf(CodeRef code) const;

    DexFile &f_;
    const std::vector<char> *changedStrings_;
    DexResult result_;
    // One renumbering per index table, filled by sortTables and read by every later step. Call
    // site and method handle indexes are never renumbered.
    Renumber<StringIdx> strings_;
    Renumber<TypeIdx> types_;
    Renumber<ProtoIdx> protos_;
    Renumber<FieldIdx> fields_;
    Renumber<MethodIdx> methods_;
};

void Sorter::sortTables() {
    const auto byText = [](const StringItem &a, const StringItem &b) {
        return compareMutf8(a.data, b.data) < 0;
    };
    // The merge path is taken only when a list of changed strings is given and matches the table
    // in size. Otherwise the whole string table is sorted.
    if (changedStrings_ && changedStrings_->size() == f_.strings.size())
        resortTable(f_.strings, *changedStrings_, byText, strings_);
    else
        sortTable(f_.strings, byText, strings_);
    // String data is written in this order. Merged strings now share one index, so only the first
    // occurrence of each new index is kept.
    std::vector<bool> seen(f_.strings.size());
    std::vector<StringIdx> dataOrder;
    for (StringIdx s : f_.stringDataOrder) {
        s = strings_(s);
        if (!seen[s.value]) dataOrder.push_back(s);
        seen[s.value] = true;
    }
    f_.stringDataOrder = std::move(dataOrder);

    // Type ids hold string indexes, so they are renumbered first. As the strings are now in text
    // order, sorting by string index sorts the types by descriptor, and two types whose
    // descriptors merged become one.
    for (StringIdx &t : f_.types) t = strings_(t);
    sortTable(f_.types, std::less<StringIdx>(), types_);
    // Type lists are renumbered in place but not sorted, so parameters and interfaces keep their
    // order.
    for (TypeList &l : f_.typeLists)
        for (TypeIdx &t : l.types) t = types_(t);

    for (Proto &p : f_.protos) {
        p.shorty = strings_(p.shorty);
        p.returnType = types_(p.returnType);
    }
    // A proto without a parameter list compares as an empty list. It therefore sorts before every
    // proto with the same return type and at least one parameter.
    static const std::vector<TypeIdx> kNoTypes;
    auto params = [&](const Proto &p) -> const std::vector<TypeIdx> & {
        return p.parameters.none() ? kNoTypes : f_.typeLists[p.parameters.value].types;
    };
    sortTable(
        f_.protos,
        [&](const Proto &a, const Proto &b) {
            // Protos order by return type, then by parameter types compared element by element.
            // The shorty takes no part in the comparison, so protos equal in both are merged
            // whatever their shorties.
            if (a.returnType != b.returnType) return a.returnType < b.returnType;
            return params(a) < params(b);
        },
        protos_);

    // Fields and methods are renumbered against the new type, proto and string tables before they
    // are sorted, since their order is defined by those new indexes.
    for (Field &fd : f_.fields) {
        fd.owner = types_(fd.owner);
        fd.type = types_(fd.type);
        fd.name = strings_(fd.name);
    }
    sortTable(
        f_.fields,
        [](const Field &a, const Field &b) {
            // Field order: defining class, then name, then type, all by new index.
            if (a.owner != b.owner) return a.owner < b.owner;
            if (a.name != b.name) return a.name < b.name;
            return a.type < b.type;
        },
        fields_);

    for (Method &m : f_.methods) {
        m.owner = types_(m.owner);
        m.proto = protos_(m.proto);
        m.name = strings_(m.name);
    }
    sortTable(
        f_.methods,
        [](const Method &a, const Method &b) {
            // Method order: defining class, then name, then prototype.
            if (a.owner != b.owner) return a.owner < b.owner;
            if (a.name != b.name) return a.name < b.name;
            return a.proto < b.proto;
        },
        methods_);
}

void Sorter::value(EncodedValue &v) {
    switch (v.type) {
    // Indexes in encoded values are plain numbers, so the renumbering tables are read directly. An
    // Enum value names a field, and a MethodType value names a proto.
    case ValueType::String: v.index = strings_.to[v.index]; break;
    case ValueType::Type: v.index = types_.to[v.index]; break;
    case ValueType::Field:
    case ValueType::Enum: v.index = fields_.to[v.index]; break;
    case ValueType::Method: v.index = methods_.to[v.index]; break;
    case ValueType::MethodType: v.index = protos_.to[v.index]; break;
    // Arrays and nested annotations are handled recursively. A refusal from elements is recorded
    // in result_ rather than returned, and annotations() checks result_ afterwards.
    case ValueType::Array:
        for (EncodedValue &e : v.array) value(e);
        break;
    case ValueType::Annotation:
        v.annotationType = types_(v.annotationType);
        elements(v.elements, v.annotationType);
        break;
    default: break;
    }
}

bool Sorter::elements(std::vector<AnnotationElement> &elements, TypeIdx type) {
    for (AnnotationElement &e : elements) {
        e.name = strings_(e.name);
        value(e.value);
    }
    // Elements end in increasing order of name index, and the sort is stable. Two elements left
    // with the same name after strings merged cannot both be kept, so the file is refused.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const AnnotationElement &a, const AnnotationElement &b) {
                         return a.name < b.name;
                     });
    for (std::size_t i = 1; i < elements.size(); ++i)
        if (elements[i].name == elements[i - 1].name)
            return refuse(0, "an annotation of " + f_.typeName(type) + " has two elements named " +
                                 f_.strings[elements[i].name.value].data);
    return true;
}

std::string Sorter::methodOf(CodeRef code) const {
    // Finds the method owning a code item only to name it in a message. The search is linear over
    // all class data, and a code item no class entry refers to is called "a method".
    for (const ClassData &d : f_.classData)
        for (const auto *list : {&d.directMethods, &d.virtualMethods})
            for (const ClassData::MethodEntry &m : *list)
                if (m.code == code) {
                    const Method &method = f_.methods[m.method.value];
                    return f_.typeName(method.owner) + "->" + f_.strings[method.name.value].data;
                }
    return "a method";
}

bool Sorter::code(Code &c) {
    for (const Operand &o : c.operands) {
        // A wide operand spans two code units, low half first; a narrow one is a single 16-bit
        // unit.
        std::uint32_t v = c.insns[o.at];
        if (o.wide) v |= std::uint32_t{c.insns[o.at + 1]} << 16;
        switch (o.kind) {
        case IndexKind::String: v = strings_.to[v]; break;
        case IndexKind::Type: v = types_.to[v]; break;
        case IndexKind::Field: v = fields_.to[v]; break;
        case IndexKind::Method: v = methods_.to[v]; break;
        case IndexKind::Proto: v = protos_.to[v]; break;
        default: break; // call sites and method handles keep their order
        }
        // A narrow operand pushed above 16 bits by the renumbering cannot be written back. The
        // reported offset points at the operand's unit in the input, with 16 bytes of code item
        // header before the instructions.
        if (!o.wide && v > 0xFFFF) {
            const CodeRef self(static_cast<std::uint32_t>(&c - f_.codes.data()));
            return refuse(c.inputOffset + 16 + 2 * std::size_t{o.at},
                          "the string \"" + f_.strings[v].data + "\" of a const-string in " +
                              methodOf(self) +
                              " would need the const-string/jumbo instruction after the rename");
        }
        c.insns[o.at] = static_cast<std::uint16_t>(v);
        if (o.wide) c.insns[o.at + 1] = static_cast<std::uint16_t>(v >> 16);
    }
    for (CatchHandler &h : c.handlers)
        for (CatchHandler::Clause &cl : h.clauses) cl.type = types_(cl.type);
    return true;
}

bool Sorter::classData() {
    for (ClassData &d : f_.classData) {
        for (auto *list : {&d.staticFields, &d.instanceFields})
            for (ClassData::FieldEntry &e : *list) e.field = fields_(e.field);
        for (auto *list : {&d.directMethods, &d.virtualMethods})
            for (ClassData::MethodEntry &e : *list) e.method = methods_(e.method);
    }
    // Static values follow the order of the static fields: when renamed
    // types reorder the fields, the values move with them.
    std::vector<std::uint32_t> arrayUsers(f_.encodedArrays.size());
    // Counts the users of each encoded array, both class static values and call sites. A shared
    // array is then copied rather than reordered under its other users.
    for (const ClassDef &c : f_.classes)
        if (!c.staticValues.none()) ++arrayUsers[c.staticValues.value];
    for (const CallSite &s : f_.callSites) ++arrayUsers[s.array.value];
    for (ClassDef &c : f_.classes) {
        if (c.data.none()) continue;
        std::vector<ClassData::FieldEntry> &statics = f_.classData[c.data.value].staticFields;
        std::vector<std::uint32_t> order(statics.size());
        std::iota(order.begin(), order.end(), 0u);
        // The static field entries are later sorted by new field index, and order lists their old
        // positions in that new order. For fields with new indexes [7, 3, 5] it is [1, 2, 0]. An
        // ascending order, or a class without static values, needs nothing moved.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return statics[a].field < statics[b].field;
        });
        if (std::is_sorted(order.begin(), order.end()) || c.staticValues.none()) continue;
        const std::vector<EncodedValue> &old = f_.encodedArrays[c.staticValues.value].values;
        // Values past the end of the array are the defaults; the new array
        // ends, as compilers write it, after its last value that is not.
        std::vector<EncodedValue> moved;
        std::size_t end = 0;
        for (std::size_t j = 0; j < order.size(); ++j) {
            const std::string &type = f_.typeName(f_.fields[statics[order[j]].field.value].type);
            // A field beyond the end of the old array takes its type's default. With old values
            // [x, y] and order [1, 2, 0], moved becomes [y, default, x], and end is 3 when x is
            // not a default.
            moved.push_back(order[j] < old.size() ? old[order[j]] : defaultValue(type));
            if (!isDefault(moved.back(), type)) end = j + 1;
        }
        // Trailing defaults are dropped, leaving the array as short as it can be.
        moved.resize(end);
        // A shared array gets a new copy for this class, and the old array's user count drops by
        // one. The last user rewrites the array in place.
        if (arrayUsers[c.staticValues.value] > 1) {
            --arrayUsers[c.staticValues.value];
            c.staticValues = EncodedArrayRef(static_cast<std::uint32_t>(f_.encodedArrays.size()));
            f_.encodedArrays.push_back({std::move(moved)});
            arrayUsers.push_back(1);
        } else {
            f_.encodedArrays[c.staticValues.value].values = std::move(moved);
        }
    }
    for (ClassData &d : f_.classData) {
        auto byField = [](const ClassData::FieldEntry &a, const ClassData::FieldEntry &b) {
            return a.field < b.field;
        };
        auto byMethod = [](const ClassData::MethodEntry &a, const ClassData::MethodEntry &b) {
            return a.method < b.method;
        };
        for (auto *list : {&d.staticFields, &d.instanceFields}) {
            // Class data lists must be in increasing member index. Two equal entries after sorting
            // mean two members merged into one, and the file is refused.
            std::stable_sort(list->begin(), list->end(), byField);
            for (std::size_t i = 1; i < list->size(); ++i)
                if ((*list)[i].field == (*list)[i - 1].field) {
                    const Field &fd = f_.fields[(*list)[i].field.value];
                    return refuse(0, "after the rename, " + f_.typeName(fd.owner) +
                                         " would have the field " +
                                         f_.strings[fd.name.value].data + " twice");
                }
        }
        for (auto *list : {&d.directMethods, &d.virtualMethods}) {
            std::stable_sort(list->begin(), list->end(), byMethod);
            for (std::size_t i = 1; i < list->size(); ++i)
                if ((*list)[i].method == (*list)[i - 1].method) {
                    const Method &m = f_.methods[(*list)[i].method.value];
                    return refuse(0, "after the rename, " + f_.typeName(m.owner) +
                                         " would have the method " +
                                         f_.strings[m.name.value].data + " twice");
                }
        }
    }
    return true;
}

bool Sorter::annotations() {
    for (Annotation &a : f_.annotations) {
        // Annotation types and element names move with their tables; a refusal stops at once.
        a.type = types_(a.type);
        if (!elements(a.elements, a.type)) return false;
    }
    for (EncodedArray &a : f_.encodedArrays)
        for (EncodedValue &v : a.values) value(v);
    // value() does not return failures, so a refusal raised inside an encoded array is picked up
    // here.
    if (!result_.ok) return false;
    for (AnnotationSet &s : f_.annotationSets) {
        auto type = [&](AnnotationRef r) { return f_.annotations[r.value].type; };
        // The entries of a set are ordered by the type of the annotation they point to. Two
        // annotations of one type in a set are refused.
        std::stable_sort(s.entries.begin(), s.entries.end(),
                         [&](AnnotationRef a, AnnotationRef b) { return type(a) < type(b); });
        for (std::size_t i = 1; i < s.entries.size(); ++i)
            if (type(s.entries[i]) == type(s.entries[i - 1]))
                return refuse(0, "after the rename, an item would carry the annotation " +
                                     f_.typeName(type(s.entries[i])) + " twice");
    }
    for (AnnotationsDirectory &d : f_.directories) {
        for (auto &e : d.fields) e.field = fields_(e.field);
        for (auto &e : d.methods) e.method = methods_(e.method);
        for (auto &e : d.parameters) e.method = methods_(e.method);
        // Field, method and parameter entries are each ordered by member index and must be unique.
        // sortUnique sorts one list by key and refuses on the first repeated key.
        auto sortUnique = [&](auto &list, auto key) {
            std::stable_sort(list.begin(), list.end(),
                             [&](const auto &a, const auto &b) { return key(a) < key(b); });
            for (std::size_t i = 1; i < list.size(); ++i)
                if (key(list[i]) == key(list[i - 1]))
                    return refuse(0, "after the rename, two members of one class would be "
                                     "annotated as one");
            return true;
        };
        if (!sortUnique(d.fields, [](const auto &e) { return e.field; }) ||
            !sortUnique(d.methods, [](const auto &e) { return e.method; }) ||
            !sortUnique(d.parameters, [](const auto &e) { return e.method; }))
            return false;
    }
    return true;
}

bool Sorter::uniqueClasses() {
    // Class defs are renumbered in the same loop that checks them. A type defined by two classes
    // after the merge is refused.
    std::vector<bool> defined(f_.types.size());
    for (ClassDef &c : f_.classes) {
        c.type = types_(c.type);
        c.super = types_(c.super);
        c.sourceFile = strings_(c.sourceFile);
        if (defined[c.type.value])
            return refuse(0, "after the rename, the class " + f_.typeName(c.type) +
                                 " would be defined twice");
        defined[c.type.value] = true;
        if (c.interfaces.none()) continue;
        // The interface list is copied before sorting, so the stored list keeps its declared
        // order; only the copy is checked for repeats.
        std::vector<TypeIdx> interfaces = f_.typeLists[c.interfaces.value].types;
        std::sort(interfaces.begin(), interfaces.end());
        if (std::adjacent_find(interfaces.begin(), interfaces.end()) != interfaces.end())
            return refuse(0, "after the rename, the class " + f_.typeName(c.type) +
                                 " would name one interface twice");
    }
    return true;
}

DexResult Sorter::run() {
    // sortTables must run first, because every later step reads the renumbering it builds. Method
    // handles and debug info cannot fail, so they are renumbered before the checks.
    sortTables();
    for (MethodHandle &h : f_.methodHandles) {
        h.field = fields_(h.field);
        h.method = methods_(h.method);
    }
    for (DebugInfo &d : f_.debugInfos) {
        for (StringIdx &s : d.parameterNames) s = strings_(s);
        for (DebugOp &op : d.ops) {
            op.name = strings_(op.name);
            op.type = types_(op.type);
            op.signature = strings_(op.signature);
        }
    }
    // The checks run in order and stop at the first refusal. Code is renumbered last, and the loop
    // stops on the first item that fails, with result_ carrying the reason.
    if (!uniqueClasses() || !annotations() || !classData()) return result_;
    for (Code &c : f_.codes)
        if (!code(c)) return result_;
    return result_;
}

} // namespace

int compareMutf8(const std::string &a, const std::string &b) {
    // Where the bytes first differ: a byte below 0x80 is a whole character
    // on either side, and then the bytes order as the UTF-16 units do.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t k = 0;
    while (k < n && a[k] == b[k]) ++k;
    // When the strings are equal up to the shorter length, the shorter one is a prefix and sorts
    // first, so "ab" comes before "abc".
    if (k == n) return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    const auto x0 = static_cast<std::uint8_t>(a[k]), y0 = static_cast<std::uint8_t>(b[k]);
    // Continuation bytes are never below 0x80, so two such differing bytes start whole characters
    // after an equal prefix, and their byte order is their unit order.
    if (x0 < 0x80 && y0 < 0x80) return x0 < y0 ? -1 : 1;
    // Otherwise both strings are decoded from the start as UTF-16 units, because the bytes of a
    // multi-byte sequence do not order as its unit does. For example, C0 80 (unit 0) must sort
    // before 01.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::uint16_t x = nextUnit(a, i), y = nextUnit(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    // A string with units left over after the other one ended is the greater.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// changedStrings may be null. When it is given with one entry per string, it marks the strings
// that changed, and the string table is re-sorted by merging.
DexResult sortDex(DexFile &f, const std::vector<char> *changedStrings) {
    return Sorter(f, changedStrings).run();
}

} // namespace apkweld::dex
