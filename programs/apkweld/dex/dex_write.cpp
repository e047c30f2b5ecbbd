// Laying a DEX model out as a file.
//
// The sections come in the order the model's layout gives (the input's, for a
// file that was read), each item aligned as its type requires and padded with
// zeros, the items of each section in model order. Offsets are found by
// laying the file out until no item moves (class_data holds code offsets as
// LEB128, whose length depends on them; two passes settle a normal file).
//
// A file that was read comes back byte for byte when it was laid out
// canonically: each section starts right after the previous one (only
// alignment padding between), its items follow each other the same way, the
// data section runs to the end of the file, LEB128 numbers and the index
// values in encoded values take as few bytes as they can, and the tables were
// already sorted. Anything else is written in that canonical form.
#include "dex/dex_model.h"

#include <cstring>

namespace apkweld::dex {

namespace {

// Upper bound on layout passes. If offsets still move after this many, writing fails instead of
// looping.
constexpr int kMaxPasses = 8;

// The item offsets of one layout pass.
struct Offsets {
    // One vector per kind of data item, indexed like the model's tables, plus the start of each
    // section in layout_ order. stringData is indexed by string, not by its place in the data
    // order.
    std::vector<std::uint32_t> stringData, typeLists, refLists, sets, classData, codes, debugInfos,
        annotations, arrays, directories, sections;
    bool operator==(const Offsets &o) const {
        // Two passes agree only when every offset is the same, and only then are the references
        // written in the last pass correct.
        return stringData == o.stringData && typeLists == o.typeLists && refLists == o.refLists &&
               sets == o.sets && classData == o.classData && codes == o.codes &&
               debugInfos == o.debugInfos && annotations == o.annotations &&
               arrays == o.arrays && directories == o.directories && sections == o.sections;
    }
};

class Writer {
  public:
    explicit Writer(const DexFile &f) : f_(f) {}
    DexResult run(Bytes &out);

  private:
    // Records the first failure only; every writer failure is marked unsupported.
    bool fail(const std::string &message) {
        if (result_.ok) {
            result_.ok = false;
            result_.unsupported = true;
            result_.message = message;
        }
        return false;
    }
    std::size_t count(Section s) const;
    void makeLayout();
    bool pass();
    bool section(Section s);
    void header();

    void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { put16(out_, static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) { put32(out_, v); }
    // Seven bits per byte, low bits first, with the high bit set on all but the last byte. 300
    // gives AC 02.
    void uleb(std::uint32_t v) {
        while (v >= 0x80) {
            u8((v & 0x7f) | 0x80);
            v >>= 7;
        }
        u8(v);
    }
    void sleb(std::int32_t v) {
        for (;;) {
            const std::uint8_t b = static_cast<std::uint8_t>(v & 0x7f);
            v >>= 7; // arithmetic: keeps the sign
            // Stops once the remaining bits are all sign and bit 6 of the last byte shows that
            // sign. -1 gives the single byte 7F, while 64 needs C0 00 because 0x40 alone would
            // read as negative.
            if ((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40))) {
                u8(b);
                return;
            }
            u8(b | 0x80);
        }
    }
    void ulebp1(std::uint32_t v) { uleb(v + 1); } // kNone becomes 0
    void align(std::uint32_t a) {
        while (out_.size() % a != 0) out_.push_back(0);
    }
    std::uint32_t at() const { return static_cast<std::uint32_t>(out_.size()); }
    // An absent reference is written as offset 0. References use old_, the offsets of the previous
    // pass.
    template <class R> std::uint32_t offsetOf(const std::vector<std::uint32_t> &offs, R r) const {
        return r.none() ? 0 : offs[r.value];
    }

    void value(const EncodedValue &v);
    void elements(TypeIdx type, const std::vector<AnnotationElement> &elements);
    bool code(const Code &c);
    void classData(const ClassData &d);
    void debugInfo(const DebugInfo &d);

    const DexFile &f_;
    DexResult result_;
    std::vector<SectionEntry> layout_;
    std::size_t firstData_ = 0;
    Bytes out_;
    Offsets old_, new_;
};

std::size_t Writer::count(Section s) const {
    // Items per section. The header and map list count as one each, string data counts entries of
    // stringDataOrder, and hidden API data counts 0.
    switch (s) {
    case Section::Header:
    case Section::MapList: return 1;
    case Section::StringIds: return f_.strings.size();
    case Section::TypeIds: return f_.types.size();
    case Section::ProtoIds: return f_.protos.size();
    case Section::FieldIds: return f_.fields.size();
    case Section::MethodIds: return f_.methods.size();
    case Section::ClassDefs: return f_.classes.size();
    case Section::CallSiteIds: return f_.callSites.size();
    case Section::MethodHandles: return f_.methodHandles.size();
    case Section::TypeLists: return f_.typeLists.size();
    case Section::AnnotationSetRefLists: return f_.annotationSetRefLists.size();
    case Section::AnnotationSets: return f_.annotationSets.size();
    case Section::ClassData: return f_.classData.size();
    case Section::Codes: return f_.codes.size();
    case Section::StringData: return f_.stringDataOrder.size();
    case Section::DebugInfos: return f_.debugInfos.size();
    case Section::Annotations: return f_.annotations.size();
    case Section::EncodedArrays: return f_.encodedArrays.size();
    case Section::AnnotationsDirectories: return f_.directories.size();
    case Section::HiddenApiClassData: return 0;
    }
    return 0;
}

// The model's layout without its empty sections; a model built in memory
// (no layout) gets the usual order, and a section that an edit filled for
// the first time goes before the map list.
void Writer::makeLayout() {
    // The order a model without a layout gets. It also places any section the given layout lacks.
    static const Section kUsual[] = {
        Section::Header,        Section::StringIds,     Section::TypeIds,
        Section::ProtoIds,      Section::FieldIds,      Section::MethodIds,
        Section::ClassDefs,     Section::CallSiteIds,   Section::MethodHandles,
        Section::StringData,    Section::TypeLists,     Section::EncodedArrays,
        Section::Annotations,   Section::AnnotationSets, Section::AnnotationSetRefLists,
        Section::AnnotationsDirectories, Section::DebugInfos, Section::Codes,
        Section::ClassData,     Section::MapList};
    std::vector<SectionEntry> given = f_.layout;
    std::size_t firstData = f_.firstDataSection;
    if (given.empty()) {
        for (Section s : kUsual) given.push_back({s, 0});
        // The index of StringData in kUsual, where the data sections begin.
        firstData = 9;
    }
    for (Section s : kUsual) {
        bool listed = false;
        for (const SectionEntry &e : given) listed = listed || e.type == s;
        if (listed) continue;
        // A section missing from the given layout is inserted just before the map list, or at the
        // end if there is none. Inserting it before the first data section makes it the first data
        // section.
        std::size_t i = 0;
        while (i < given.size() && given[i].type != Section::MapList) ++i;
        given.insert(given.begin() + static_cast<std::ptrdiff_t>(i), {s, 0});
        if (i < firstData) firstData = i;
    }
    firstData_ = 0;
    bool found = false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Sections with no items are left out. firstData_ becomes the position in layout_ of the
        // first non-empty section at or after firstData, or the end of layout_ when there is none.
        if (count(given[i].type) == 0) continue;
        if (i >= firstData && !found) {
            firstData_ = layout_.size();
            found = true;
        }
        layout_.push_back(given[i]);
    }
    if (!found) firstData_ = layout_.size();
}

//--- items ---------------------------------------------------------------------

void Writer::value(const EncodedValue &v) {
    // The first byte holds the value type in its low five bits and an argument in its top three.
    const auto type = static_cast<std::uint8_t>(v.type);
    switch (v.type) {
    case ValueType::Null: u8(type); return;
    // A Boolean carries its value in the argument bits and has no payload.
    case ValueType::Boolean: u8(static_cast<std::uint32_t>(v.arg << 5) | type); return;
    case ValueType::Array:
        u8(type);
        uleb(static_cast<std::uint32_t>(v.array.size()));
        for (const EncodedValue &e : v.array) value(e);
        return;
    case ValueType::Annotation:
        u8(type);
        elements(v.annotationType, v.elements);
        return;
    case ValueType::Byte:
        u8(type);
        u8(static_cast<std::uint32_t>(v.bits));
        return;
    case ValueType::Short:
    case ValueType::Char:
    case ValueType::Int:
    case ValueType::Long:
    case ValueType::Float:
    case ValueType::Double:
        u8(static_cast<std::uint32_t>(v.arg << 5) | type);
        // Numeric values take arg + 1 payload bytes from bits, low byte first, so their width
        // follows arg as the model holds it.
        for (int i = 0; i <= v.arg; ++i) u8(static_cast<std::uint32_t>(v.bits >> (8 * i)));
        return;
    default: { // the index kinds, in as few bytes as the index needs
        // Index values use the fewest bytes. 0x1234 is zero above its second byte, so n is 2 and
        // the bytes 34 12 follow a header of (1 << 5) | type. Index 0 still takes one byte.
        int n = 1;
        while (n < 4 && (v.index >> (8 * n)) != 0) ++n;
        u8(static_cast<std::uint32_t>((n - 1) << 5) | type);
        for (int i = 0; i < n; ++i) u8(v.index >> (8 * i));
        return;
    }
    }
}

void Writer::elements(TypeIdx type, const std::vector<AnnotationElement> &elements) {
    // Writes the type index, the element count, then each element's name index and value, in model
    // order.
    uleb(type.value);
    uleb(static_cast<std::uint32_t>(elements.size()));
    for (const AnnotationElement &e : elements) {
        uleb(e.name.value);
        value(e.value);
    }
}

bool Writer::code(const Code &c) {
    u16(c.registers);
    u16(c.ins);
    u16(c.outs);
    u16(static_cast<std::uint32_t>(c.tries.size()));
    // The debug info offset comes from the previous pass.
    u32(offsetOf(old_.debugInfos, c.debugInfo));
    u32(static_cast<std::uint32_t>(c.insns.size()));
    for (std::uint16_t unit : c.insns) u16(unit);
    if (c.tries.empty()) return true;
    if (c.tries.size() > 0xFFFF) return fail("a method has too many try blocks");
    // An odd number of code units would leave the try items two bytes off four-byte alignment, so
    // one zero unit pads them.
    if (c.insns.size() % 2 != 0) u16(0);
    // The handler list goes after the try blocks, which point into it: it is
    // encoded first, on its own.
    Bytes file;
    // out_ is swapped for an empty buffer, so the handler list is encoded from offset 0. at() then
    // gives each handler's offset from the start of the list, size prefix included, which is what
    // a try item stores.
    file.swap(out_);
    std::vector<std::uint32_t> handlerOffs;
    uleb(static_cast<std::uint32_t>(c.handlers.size()));
    for (const CatchHandler &h : c.handlers) {
        handlerOffs.push_back(at());
        const auto n = static_cast<std::int32_t>(h.clauses.size());
        // A handler with a catch-all stores its clause count negated, and its catch-all address
        // follows the clauses.
        sleb(h.hasCatchAll ? -n : n);
        for (const CatchHandler::Clause &cl : h.clauses) {
            uleb(cl.type.value);
            uleb(cl.address);
        }
        if (h.hasCatchAll) uleb(h.catchAll);
    }
    Bytes handlers;
    handlers.swap(out_);
    out_.swap(file);
    for (const TryItem &t : c.tries) {
        // A try item stores its handler offset in 16 bits. A handler index past the list, or an
        // offset beyond 16 bits, fails the write.
        if (t.handler >= handlerOffs.size() || handlerOffs[t.handler] > 0xFFFF)
            return fail("a method's catch handlers do not fit their table");
        u32(t.start);
        u16(t.count);
        u16(handlerOffs[t.handler]);
    }
    // The handler list follows the try items.
    out_.insert(out_.end(), handlers.begin(), handlers.end());
    return true;
}

void Writer::classData(const ClassData &d) {
    uleb(static_cast<std::uint32_t>(d.staticFields.size()));
    uleb(static_cast<std::uint32_t>(d.instanceFields.size()));
    uleb(static_cast<std::uint32_t>(d.directMethods.size()));
    uleb(static_cast<std::uint32_t>(d.virtualMethods.size()));
    for (const auto *list : {&d.staticFields, &d.instanceFields}) {
        std::uint32_t previous = 0;
        for (const ClassData::FieldEntry &e : *list) {
            // Member indexes are written as differences from the previous entry, with the first
            // measured from zero. The lists must therefore be in increasing order: fields 5 and 9
            // are written as 5 and 4. Each of the lists starts again from zero.
            uleb(e.field.value - previous);
            uleb(e.access);
            previous = e.field.value;
        }
    }
    for (const auto *list : {&d.directMethods, &d.virtualMethods}) {
        std::uint32_t previous = 0;
        for (const ClassData::MethodEntry &e : *list) {
            uleb(e.method.value - previous);
            uleb(e.access);
            // The code offset comes from the previous pass. Its LEB128 length can change the size
            // of this item, which is why the layout is repeated until offsets settle.
            uleb(offsetOf(old_.codes, e.code));
            previous = e.method.value;
        }
    }
}

void Writer::debugInfo(const DebugInfo &d) {
    uleb(d.lineStart);
    uleb(static_cast<std::uint32_t>(d.parameterNames.size()));
    // Name indexes are written plus one, so an absent name becomes 0.
    for (StringIdx s : d.parameterNames) ulebp1(s.value);
    for (const DebugOp &op : d.ops) {
        // Each op's operands follow its opcode byte. Any opcode not listed below is written as a
        // single byte.
        u8(op.opcode);
        switch (op.opcode) {
        case DebugOp::AdvancePc:
        case DebugOp::EndLocal:
        case DebugOp::RestartLocal: uleb(op.value); break;
        case DebugOp::AdvanceLine: sleb(op.lineDiff); break;
        case DebugOp::StartLocal:
        case DebugOp::StartLocalExtended:
            uleb(op.value);
            ulebp1(op.name.value);
            ulebp1(op.type.value);
            if (op.opcode == DebugOp::StartLocalExtended) ulebp1(op.signature.value);
            break;
        case DebugOp::SetFile: ulebp1(op.name.value); break;
        default: break;
        }
    }
}

//--- sections ------------------------------------------------------------------

bool Writer::section(Section s) {
    // Each item aligned as its section, its offset noted for the next pass.
    const std::uint32_t a = sectionAlignment(s);
    // Each item is aligned and its offset recorded in new_ for the next pass to refer to. A
    // failing item stops the section.
    auto each = [&](std::size_t n, std::vector<std::uint32_t> &offs, auto item) {
        offs.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            align(a);
            offs[i] = at();
            if (!item(i)) return false;
        }
        return true;
    };
    switch (s) {
    // Space for the header, which header() fills in once the layout has settled.
    case Section::Header: out_.resize(out_.size() + 0x70); return true;
    case Section::StringIds:
        // String ids point at string data offsets from the previous pass; StringData records the
        // new ones as it is written.
        for (std::size_t i = 0; i < f_.strings.size(); ++i) u32(old_.stringData[i]);
        return true;
    case Section::TypeIds:
        for (StringIdx t : f_.types) u32(t.value);
        return true;
    case Section::ProtoIds:
        for (const Proto &p : f_.protos) {
            u32(p.shorty.value);
            u32(p.returnType.value);
            u32(offsetOf(old_.typeLists, p.parameters));
        }
        return true;
    case Section::FieldIds:
        for (const Field &fd : f_.fields) {
            u16(fd.owner.value);
            u16(fd.type.value);
            u32(fd.name.value);
        }
        return true;
    case Section::MethodIds:
        for (const Method &m : f_.methods) {
            u16(m.owner.value);
            u16(m.proto.value);
            u32(m.name.value);
        }
        return true;
    case Section::ClassDefs:
        for (const ClassDef &c : f_.classes) {
            u32(c.type.value);
            u32(c.access);
            u32(c.super.value);
            u32(offsetOf(old_.typeLists, c.interfaces));
            u32(c.sourceFile.value);
            u32(offsetOf(old_.directories, c.annotations));
            u32(offsetOf(old_.classData, c.data));
            u32(offsetOf(old_.arrays, c.staticValues));
        }
        return true;
    case Section::CallSiteIds:
        for (const CallSite &c : f_.callSites) u32(offsetOf(old_.arrays, c.array));
        return true;
    case Section::MethodHandles:
        for (const MethodHandle &h : f_.methodHandles) {
            // The 16-bit target is the field index for field handles and the method index
            // otherwise.
            const std::uint32_t target = h.isField() ? h.field.value : h.method.value;
            if (target > 0xFFFF) return fail("a method handle's target does not fit 16 bits");
            u16(h.kind);
            u16(h.reserved1);
            u16(target);
            u16(h.reserved2);
        }
        return true;
    case Section::MapList:
        // The map lists every section in layout_, with counts from the model and offsets from the
        // previous pass. Empty sections were already dropped by makeLayout.
        u32(static_cast<std::uint32_t>(layout_.size()));
        for (std::size_t i = 0; i < layout_.size(); ++i) {
            u16(static_cast<std::uint32_t>(layout_[i].type));
            u16(0);
            u32(static_cast<std::uint32_t>(count(layout_[i].type)));
            u32(old_.sections[i]);
        }
        return true;
    case Section::StringData: {
        // String data follows stringDataOrder, which may differ from index order. A string not
        // listed there keeps offset 0.
        new_.stringData.resize(f_.strings.size());
        for (StringIdx s : f_.stringDataOrder) {
            const StringItem &item = f_.strings[s.value];
            new_.stringData[s.value] = at();
            uleb(item.utf16Size);
            out_.insert(out_.end(), item.data.begin(), item.data.end());
            u8(0);
        }
        return true;
    }
    case Section::TypeLists:
        return each(f_.typeLists.size(), new_.typeLists, [&](std::size_t i) {
            const TypeList &l = f_.typeLists[i];
            u32(static_cast<std::uint32_t>(l.types.size()));
            for (TypeIdx t : l.types) u16(t.value);
            return true;
        });
    case Section::AnnotationSetRefLists:
        return each(f_.annotationSetRefLists.size(), new_.refLists, [&](std::size_t i) {
            const AnnotationSetRefList &l = f_.annotationSetRefLists[i];
            u32(static_cast<std::uint32_t>(l.sets.size()));
            for (AnnotationSetRef r : l.sets) u32(offsetOf(old_.sets, r));
            return true;
        });
    case Section::AnnotationSets:
        return each(f_.annotationSets.size(), new_.sets, [&](std::size_t i) {
            const AnnotationSet &set = f_.annotationSets[i];
            u32(static_cast<std::uint32_t>(set.entries.size()));
            for (AnnotationRef r : set.entries) u32(offsetOf(old_.annotations, r));
            return true;
        });
    case Section::ClassData:
        return each(f_.classData.size(), new_.classData, [&](std::size_t i) {
            classData(f_.classData[i]);
            return true;
        });
    case Section::Codes:
        return each(f_.codes.size(), new_.codes, [&](std::size_t i) { return code(f_.codes[i]); });
    case Section::DebugInfos:
        return each(f_.debugInfos.size(), new_.debugInfos, [&](std::size_t i) {
            debugInfo(f_.debugInfos[i]);
            return true;
        });
    case Section::Annotations:
        return each(f_.annotations.size(), new_.annotations, [&](std::size_t i) {
            const Annotation &an = f_.annotations[i];
            u8(an.visibility);
            elements(an.type, an.elements);
            return true;
        });
    case Section::EncodedArrays:
        return each(f_.encodedArrays.size(), new_.arrays, [&](std::size_t i) {
            const EncodedArray &arr = f_.encodedArrays[i];
            uleb(static_cast<std::uint32_t>(arr.values.size()));
            for (const EncodedValue &v : arr.values) value(v);
            return true;
        });
    case Section::AnnotationsDirectories:
        return each(f_.directories.size(), new_.directories, [&](std::size_t i) {
            const AnnotationsDirectory &d = f_.directories[i];
            u32(offsetOf(old_.sets, d.classAnnotations));
            u32(static_cast<std::uint32_t>(d.fields.size()));
            u32(static_cast<std::uint32_t>(d.methods.size()));
            u32(static_cast<std::uint32_t>(d.parameters.size()));
            for (const auto &e : d.fields) {
                u32(e.field.value);
                u32(offsetOf(old_.sets, e.set));
            }
            for (const auto &e : d.methods) {
                u32(e.method.value);
                u32(offsetOf(old_.sets, e.set));
            }
            for (const auto &e : d.parameters) {
                u32(e.method.value);
                u32(offsetOf(old_.refLists, e.list));
            }
            return true;
        });
    case Section::HiddenApiClassData: return fail("hidden API data cannot be written");
    }
    return fail("a section of unknown type cannot be written");
}

bool Writer::pass() {
    // Every pass rebuilds the whole file from scratch. new_ collects this pass's offsets, while
    // old_ supplies those of the pass before.
    out_.clear();
    new_ = Offsets();
    new_.stringData.assign(f_.strings.size(), 0);
    for (const SectionEntry &e : layout_) {
        align(sectionAlignment(e.type));
        // Checked before each section, so offsets written as 32 bits stay in range.
        if (out_.size() > 0xFFFFFFF0u) return fail("the DEX file would be larger than 4 GB");
        new_.sections.push_back(at());
        if (!section(e.type)) return false;
    }
    return true;
}

void Writer::header() {
    // Header fields: file size at 32, header size at 36, endian tag at 40 and map offset at 52.
    // The six id tables follow as size and offset pairs from 56, then data size and offset at 104
    // and 108.
    auto put32 = [&](std::size_t pos, std::uint32_t v) { set32(out_, pos, v); };
    static const std::uint8_t kDefaultMagic[8] = {'d', 'e', 'x', '\n', '0', '3', '5', 0};
    // A model whose magic starts with a zero byte gets the default magic.
    std::memcpy(out_.data(), f_.magic[0] ? f_.magic : kDefaultMagic, 8);
    put32(32, at());
    put32(36, 0x70);
    put32(40, 0x12345678);
    auto sectionAt = [&](Section s) -> std::uint32_t {
        for (std::size_t i = 0; i < layout_.size(); ++i)
            if (layout_[i].type == s) return new_.sections[i];
        return 0;
    };
    put32(52, sectionAt(Section::MapList));
    static const Section kIds[] = {Section::StringIds, Section::TypeIds, Section::ProtoIds,
                                   Section::FieldIds, Section::MethodIds, Section::ClassDefs};
    for (int i = 0; i < 6; ++i) {
        put32(56 + 8 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(count(kIds[i])));
        put32(60 + 8 * static_cast<std::size_t>(i), sectionAt(kIds[i]));
    }
    const std::uint32_t dataOff = firstData_ < layout_.size() ? new_.sections[firstData_] : 0;
    // The data section runs from the first data section to the end of the file. With no data
    // section, both size and offset are 0.
    put32(104, dataOff == 0 ? 0 : at() - dataOff);
    put32(108, dataOff);
    // The SHA-1 signature covers everything after it and is written first, since the Adler-32
    // checksum at offset 8 covers the signature too.
    sha1(out_.data() + 32, out_.size() - 32, out_.data() + 12);
    put32(8, adler32(out_.data() + 12, out_.size() - 12));
}

DexResult Writer::run(Bytes &out) {
    // Type and proto indexes are written in 16-bit fields, so larger tables cannot be laid out.
    if (f_.types.size() > 65536 || f_.protos.size() > 65536)
        return fail("more than 65536 types or prototypes"), result_;
    makeLayout();
    // The first pass sees every offset as 0.
    old_.stringData.assign(f_.strings.size(), 0);
    old_.typeLists.assign(f_.typeLists.size(), 0);
    old_.refLists.assign(f_.annotationSetRefLists.size(), 0);
    old_.sets.assign(f_.annotationSets.size(), 0);
    old_.classData.assign(f_.classData.size(), 0);
    old_.codes.assign(f_.codes.size(), 0);
    old_.debugInfos.assign(f_.debugInfos.size(), 0);
    old_.annotations.assign(f_.annotations.size(), 0);
    old_.arrays.assign(f_.encodedArrays.size(), 0);
    old_.directories.assign(f_.directories.size(), 0);
    old_.sections.assign(layout_.size(), 0);
    // Each pass lays the file out with the previous pass's offsets. When a pass reproduces them,
    // every reference is right and the header is written over that output. Otherwise the new
    // offsets become the old ones.
    for (int i = 0; i < kMaxPasses; ++i) {
        if (!pass()) return result_;
        if (new_ == old_) {
            header();
            out = std::move(out_);
            return result_;
        }
        std::swap(old_, new_);
    }
    fail("the layout of the DEX file does not settle");
    return result_;
}

} // namespace

// Writes f into out only when the layout settles. On failure, the returned result holds the
// message.
DexResult writeDex(const DexFile &f, Bytes &out) { return Writer(f).run(out); }

} // namespace apkweld::dex
