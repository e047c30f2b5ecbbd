// A DEX file in memory: its index tables and the items of its data section,
// each item in a vector of its kind, in the order the file held them.
//
// References are typed: an index into one of the id tables (StringIdx,
// TypeIdx, ...) or the position of a data item in its vector (TypeListRef,
// CodeRef, ...), never a file offset. The writer lays every item out again
// and turns references into offsets, so an edit never has to patch offsets.
#pragma once

#include "dex/dex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace apkweld::dex {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// An index or reference of one kind; kNone where the file has none
// (NO_INDEX, or offset 0).
template <class Tag> struct Idx {
    std::uint32_t value = kNone;
    Idx() = default;
    explicit Idx(std::uint32_t v) : value(v) {}
    bool none() const { return value == kNone; }
    friend bool operator==(Idx a, Idx b) { return a.value == b.value; }
    friend bool operator!=(Idx a, Idx b) { return a.value != b.value; }
    friend bool operator<(Idx a, Idx b) { return a.value < b.value; }
};

using StringIdx = Idx<struct StringTag>;
using TypeIdx = Idx<struct TypeTag>;
using ProtoIdx = Idx<struct ProtoTag>;
using FieldIdx = Idx<struct FieldTag>;
using MethodIdx = Idx<struct MethodTag>;
using CallSiteIdx = Idx<struct CallSiteTag>;
using MethodHandleIdx = Idx<struct MethodHandleTag>;

using TypeListRef = Idx<struct TypeListTag>;
using AnnotationRef = Idx<struct AnnotationTag>;
using AnnotationSetRef = Idx<struct AnnotationSetTag>;
using AnnotationSetRefListRef = Idx<struct AnnotationSetRefListTag>;
using DirectoryRef = Idx<struct DirectoryTag>;
using ClassDataRef = Idx<struct ClassDataTag>;
using CodeRef = Idx<struct CodeTag>;
using DebugInfoRef = Idx<struct DebugInfoTag>;
using EncodedArrayRef = Idx<struct EncodedArrayTag>;

// The section types of the map list.
enum class Section : std::uint16_t {
    Header = 0x0000,
    StringIds = 0x0001,
    TypeIds = 0x0002,
    ProtoIds = 0x0003,
    FieldIds = 0x0004,
    MethodIds = 0x0005,
    ClassDefs = 0x0006,
    CallSiteIds = 0x0007,
    MethodHandles = 0x0008,
    MapList = 0x1000,
    TypeLists = 0x1001,
    AnnotationSetRefLists = 0x1002,
    AnnotationSets = 0x1003,
    ClassData = 0x2000,
    Codes = 0x2001,
    StringData = 0x2002,
    DebugInfos = 0x2003,
    Annotations = 0x2004,
    EncodedArrays = 0x2005,
    AnnotationsDirectories = 0x2006,
    HiddenApiClassData = 0xF000,
};
// 4 for the sections whose items are aligned on 4 bytes, 1 for the others.
std::uint32_t sectionAlignment(Section s);
const char *sectionName(Section s);

//--- index tables ------------------------------------------------------------

struct StringItem {
    std::string data;        // modified UTF-8, without the closing zero
    std::uint32_t utf16Size; // in UTF-16 code units
};
struct Proto {
    StringIdx shorty;
    TypeIdx returnType;
    TypeListRef parameters;
};
struct Field {
    TypeIdx owner;
    TypeIdx type;
    StringIdx name;
};
struct Method {
    TypeIdx owner;
    ProtoIdx proto;
    StringIdx name;
};
struct ClassDef {
    TypeIdx type;
    std::uint32_t access = 0;
    TypeIdx super;
    TypeListRef interfaces;
    StringIdx sourceFile;
    DirectoryRef annotations;
    ClassDataRef data;
    EncodedArrayRef staticValues;
};
struct CallSite {
    EncodedArrayRef array;
};
struct MethodHandle {
    std::uint16_t kind = 0; // 0-3 field accessors, 4-8 method invokers
    std::uint16_t reserved1 = 0, reserved2 = 0;
    FieldIdx field;   // for kinds 0-3
    MethodIdx method; // for kinds 4-8
    bool isField() const { return kind <= 3; }
};

//--- encoded values and annotations -----------------------------------------

enum class ValueType : std::uint8_t {
    Byte = 0x00,
    Short = 0x02,
    Char = 0x03,
    Int = 0x04,
    Long = 0x06,
    Float = 0x10,
    Double = 0x11,
    MethodType = 0x15,
    MethodHandle = 0x16,
    String = 0x17,
    Type = 0x18,
    Field = 0x19,
    Method = 0x1a,
    Enum = 0x1b,
    Array = 0x1c,
    Annotation = 0x1d,
    Null = 0x1e,
    Boolean = 0x1f,
};

struct AnnotationElement;
struct EncodedValue {
    ValueType type = ValueType::Null;
    // Numbers: their bytes as the file held them (arg = count - 1), kept
    // untouched. Boolean: arg is the value. Index kinds: `index`, written
    // again in as few bytes as it needs.
    std::uint8_t arg = 0;
    std::uint64_t bits = 0;
    std::uint32_t index = 0;
    std::vector<EncodedValue> array;            // Array
    TypeIdx annotationType;                     // Annotation
    std::vector<AnnotationElement> elements;    // Annotation
};
struct AnnotationElement {
    StringIdx name;
    EncodedValue value;
};

struct Annotation {
    std::uint8_t visibility = 0;
    TypeIdx type;
    std::vector<AnnotationElement> elements; // sorted by name
};
struct AnnotationSet {
    std::vector<AnnotationRef> entries; // sorted by annotation type
};
struct AnnotationSetRefList {
    std::vector<AnnotationSetRef> sets; // one per parameter, none allowed
};
struct AnnotationsDirectory {
    struct FieldEntry {
        FieldIdx field;
        AnnotationSetRef set;
    };
    struct MethodEntry {
        MethodIdx method;
        AnnotationSetRef set;
    };
    struct ParameterEntry {
        MethodIdx method;
        AnnotationSetRefListRef list;
    };
    AnnotationSetRef classAnnotations;
    std::vector<FieldEntry> fields;         // each sorted by index
    std::vector<MethodEntry> methods;
    std::vector<ParameterEntry> parameters;
};
struct EncodedArray {
    std::vector<EncodedValue> values;
};
struct TypeList {
    std::vector<TypeIdx> types;
};

//--- classes and code --------------------------------------------------------

struct ClassData {
    struct FieldEntry {
        FieldIdx field;
        std::uint32_t access = 0;
    };
    struct MethodEntry {
        MethodIdx method;
        std::uint32_t access = 0;
        CodeRef code;
    };
    std::vector<FieldEntry> staticFields, instanceFields; // each sorted by index
    std::vector<MethodEntry> directMethods, virtualMethods;
};

enum class IndexKind : std::uint8_t { None, String, Type, Field, Method, Proto, CallSite, MethodHandle };

// An index that an instruction carries: at code unit `at` of the
// instructions, 16 bits wide, or 32 bits (two units, low first) when wide.
struct Operand {
    std::uint32_t at = 0;
    IndexKind kind = IndexKind::None;
    bool wide = false;
};

struct TryItem {
    std::uint32_t start = 0;
    std::uint16_t count = 0;
    std::uint32_t handler = 0; // position in Code::handlers
};
struct CatchHandler {
    struct Clause {
        TypeIdx type;
        std::uint32_t address = 0;
    };
    std::vector<Clause> clauses;
    bool hasCatchAll = false;
    std::uint32_t catchAll = 0;
};

struct Code {
    std::uint16_t registers = 0, ins = 0, outs = 0;
    DebugInfoRef debugInfo;
    std::vector<std::uint16_t> insns;
    std::vector<Operand> operands; // found by decoding insns
    std::vector<TryItem> tries;
    std::vector<CatchHandler> handlers; // in the order of the handler list
    std::uint32_t inputOffset = 0;      // for messages
};

struct DebugOp {
    enum : std::uint8_t {
        EndSequence = 0x00,
        AdvancePc = 0x01,
        AdvanceLine = 0x02,
        StartLocal = 0x03,
        StartLocalExtended = 0x04,
        EndLocal = 0x05,
        RestartLocal = 0x06,
        SetPrologueEnd = 0x07,
        SetEpilogueBegin = 0x08,
        SetFile = 0x09,
    };
    std::uint8_t opcode = EndSequence;
    std::uint32_t value = 0; // register, or address difference
    std::int32_t lineDiff = 0;
    StringIdx name;
    TypeIdx type;
    StringIdx signature;
};
struct DebugInfo {
    std::uint32_t lineStart = 0;
    std::vector<StringIdx> parameterNames;
    std::vector<DebugOp> ops; // ends with EndSequence
};

//--- the file ----------------------------------------------------------------

struct SectionEntry {
    Section type;
    std::uint32_t inputOffset = 0;
};

struct DexFile {
    std::uint8_t magic[8] = {};
    std::vector<StringItem> strings;
    std::vector<StringIdx> stringDataOrder; // the string data items, in file order
    std::vector<StringIdx> types;           // type_ids: the descriptor of each
    std::vector<Proto> protos;
    std::vector<Field> fields;
    std::vector<Method> methods;
    std::vector<ClassDef> classes;
    std::vector<CallSite> callSites;
    std::vector<MethodHandle> methodHandles;

    std::vector<TypeList> typeLists;
    std::vector<AnnotationSetRefList> annotationSetRefLists;
    std::vector<AnnotationSet> annotationSets;
    std::vector<ClassData> classData;
    std::vector<Code> codes;
    std::vector<DebugInfo> debugInfos;
    std::vector<Annotation> annotations;
    std::vector<EncodedArray> encodedArrays;
    std::vector<AnnotationsDirectory> directories;

    // The sections in the order the file laid them out; the writer keeps it.
    std::vector<SectionEntry> layout;
    // Position in `layout` of the first section of the data area.
    std::size_t firstDataSection = 0;

    const std::string &typeName(TypeIdx t) const { return strings[types[t.value].value].data; }
};

//--- reading, sorting, writing -----------------------------------------------

struct ReadOptions {
    bool checkChecksum = true; // off for the fuzz target, which cannot forge it
};
// Reads and checks a whole file: every offset, index and size is bounds-checked;
// a failure names what failed and its offset in the file.
DexResult readDex(const Bytes &in, DexFile &out, const ReadOptions &options = {});

// Sorts every table the runtime wants sorted (strings, types, protos, fields,
// methods, and within items: class members, annotation sets and elements,
// directory entries), merging entries that became equal, and remaps every
// index. Refuses what merging would make invalid (two classes of one name,
// a member twice in a class, a short index that no longer fits).
// `changedStrings`, when given: which strings an edit changed since the
// file was read sorted (one per string); the others are not sorted again.
DexResult sortDex(DexFile &f, const std::vector<char> *changedStrings = nullptr);

// Lays the model out (sections in the order of `layout`) with map list,
// checksum and signature. The model must be sorted (sortDex).
DexResult writeDex(const DexFile &f, Bytes &out);

// Renames the old package in every string, as change_package does in smali
// text; true when any string changed. The tables are unsorted afterwards.
// `changed`, when given, says which strings it changed (one per string).
bool renamePackageStrings(DexFile &f, const std::string &oldPackage,
                          const std::string &newPackage, std::vector<char> *changed = nullptr);
// The rename of one string (exposed for the tests).
std::string renameInString(const std::string &s, const std::string &oldPackage,
                           const std::string &newPackage);

// Compares two modified UTF-8 strings by their UTF-16 code units, the order
// of string_ids.
int compareMutf8(const std::string &a, const std::string &b);

// The instruction formats: length in code units of the instruction at
// insns[pc] (payloads included), and its index operands. Returns 0 for an
// opcode the renamer does not know.
std::uint32_t instructionLength(const std::vector<std::uint16_t> &insns, std::size_t pc);
void instructionOperands(std::uint8_t opcode, std::uint32_t pc, std::vector<Operand> &out);

std::uint32_t adler32(const std::uint8_t *data, std::size_t size);
void sha1(const std::uint8_t *data, std::size_t size, std::uint8_t digest[20]);

} // namespace apkweld::dex
