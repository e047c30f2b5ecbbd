// Reading the items of the data section that carry indices: encoded values,
// annotations and their sets and directories, debug info, code.
#include "dex/dex_reader.h"

namespace apkweld::dex {

namespace {

// Values nest (arrays of annotations of arrays ...); a hostile file must not
// exhaust the stack.
constexpr int kMaxDepth = 32;

} // namespace

//--- encoded values --------------------------------------------------------------

bool DexReader::encodedValue(std::size_t &pos, EncodedValue &v, int depth) {
    // Error offsets for this value point at its header byte, so the start is kept before pos
    // moves.
    const std::size_t at = pos;
    if (depth > kMaxDepth) return unsupported(at, "values nested too deeply");
    std::uint8_t head;
    if (!u8(pos, head)) return false;
    // The header byte packs the type into its low five bits and a size argument into its high
    // three, e.g. 0x24 gives type 4 with arg 1.
    v.type = static_cast<ValueType>(head & 0x1f);
    v.arg = static_cast<std::uint8_t>(head >> 5);
    // maxArg is the largest arg the type allows; for the sized types arg + 1 is the byte count,
    // and limit and what are set only for types whose payload is an index.
    std::uint8_t maxArg = 0;
    std::size_t limit = 0; // of the index kinds
    const char *what = nullptr;
    switch (v.type) {
    case ValueType::Byte:
    case ValueType::Array:
    case ValueType::Annotation:
    case ValueType::Null: maxArg = 0; break;
    case ValueType::Short:
    case ValueType::Char:
    case ValueType::Boolean: maxArg = 1; break;
    case ValueType::Int:
    case ValueType::Float: maxArg = 3; break;
    case ValueType::Long:
    case ValueType::Double: maxArg = 7; break;
    case ValueType::MethodType: maxArg = 3, limit = f_.protos.size(), what = "proto"; break;
    case ValueType::MethodHandle:
        maxArg = 3, limit = f_.methodHandles.size(), what = "method handle";
        break;
    case ValueType::String: maxArg = 3, limit = f_.strings.size(), what = "string"; break;
    case ValueType::Type: maxArg = 3, limit = f_.types.size(), what = "type"; break;
    case ValueType::Field:
    case ValueType::Enum: maxArg = 3, limit = f_.fields.size(), what = "field"; break;
    case ValueType::Method: maxArg = 3, limit = f_.methods.size(), what = "method"; break;
    default: return fail(at, "an encoded value of unknown type " + hexNumber(head & 0x1f));
    }
    // For example, a Short with arg 2 asks for three bytes, which does not fit a 16-bit value, so
    // it is rejected here.
    if (v.arg > maxArg) return fail(at, "an encoded value has a size its type does not allow");
    switch (v.type) {
    case ValueType::Null:
    // Null and Boolean carry no payload bytes; a Boolean's value stays in arg.
    case ValueType::Boolean: return true;
    case ValueType::Array: return encodedArray(pos, v.array, depth + 1);
    case ValueType::Annotation:
        return annotationElements(pos, v.annotationType, v.elements, depth + 1);
    default: break;
    }
    // Byte always takes one byte whatever arg says; the rest take arg + 1 bytes, so an Int with
    // arg 1 reads two.
    const std::size_t n = v.type == ValueType::Byte ? 1 : std::size_t{v.arg} + 1u;
    // The check compares against the bytes left rather than computing pos + n.
    if (n > size_ - pos) return fail(pos, "the file ends inside an encoded value");
    v.bits = 0;
    // Bytes are assembled little-endian and not sign-extended, e.g. 0x34 0x12 give 0x1234.
    for (std::size_t i = 0; i < n; ++i) v.bits |= std::uint64_t{data_[pos + i]} << (8 * i);
    pos += n;
    // For index kinds the payload is range-checked and moved into index, leaving bits at zero.
    if (what) {
        // With 10 strings in the file, string index 10 is the first to fail.
        if (v.bits >= limit)
            return fail(at, std::string(what) + " index " + std::to_string(v.bits) +
                                " is out of range (" + std::to_string(limit) + " in the file)");
        v.index = static_cast<std::uint32_t>(v.bits);
        v.bits = 0;
    }
    return true;
}

bool DexReader::encodedArray(std::size_t &pos, std::vector<EncodedValue> &values, int depth) {
    std::uint32_t n;
    // One byte per value is the least an encoded value can take, so that minimum is what the count
    // is checked against before resize.
    if (!uleb(pos, n) || !fits(pos, n, 1, "values in an array")) return false;
    values.resize(n);
    for (EncodedValue &v : values)
        if (!encodedValue(pos, v, depth)) return false;
    return true;
}

bool DexReader::annotationElements(std::size_t &pos, TypeIdx &type,
                                   std::vector<AnnotationElement> &elements, int depth) {
    // A bad type index is reported at the start of the annotation.
    const std::size_t at = pos;
    std::uint32_t t, n;
    // Each element needs at least two bytes, a name index and a value header.
    if (!uleb(pos, t) || !index(at, t, f_.types.size(), type, "type") || !uleb(pos, n) ||
        !fits(pos, n, 2, "annotation elements"))
        return false;
    elements.resize(n);
    for (AnnotationElement &e : elements) {
        const std::size_t nameAt = pos;
        std::uint32_t name;
        if (!uleb(pos, name) || !index(nameAt, name, f_.strings.size(), e.name, "string") ||
            !encodedValue(pos, e.value, depth))
            return false;
    }
    return true;
}

//--- annotations -------------------------------------------------------------------

bool DexReader::annotation(std::size_t &pos) {
    Annotation a;
    // An annotation item is a visibility byte followed by the same type-and-elements form as a
    // nested annotation value, read from depth zero.
    if (!u8(pos, a.visibility) || !annotationElements(pos, a.type, a.elements, 0)) return false;
    f_.annotations.push_back(std::move(a));
    return true;
}

bool DexReader::annotationSet(std::size_t &pos) {
    AnnotationSet s;
    std::uint32_t n;
    if (!u32(pos, n) || !fits(pos, n, 4, "annotations in a set")) return false;
    s.entries.resize(n);
    for (AnnotationRef &r : s.entries) {
        const std::size_t at = pos;
        std::uint32_t off;
        // The result of u32 is not checked because fits already confirmed four bytes per entry.
        u32(pos, off);
        if (!ref(at, off, Section::Annotations, r, false)) return false;
    }
    f_.annotationSets.push_back(std::move(s));
    return true;
}

bool DexReader::annotationSetRefList(std::size_t &pos) {
    AnnotationSetRefList l;
    std::uint32_t n;
    // Each entry is a four-byte offset to an annotation set.
    if (!u32(pos, n) || !fits(pos, n, 4, "annotation sets in a list")) return false;
    l.sets.resize(n);
    for (AnnotationSetRef &r : l.sets) {
        const std::size_t at = pos;
        std::uint32_t off;
        u32(pos, off);
        if (!ref(at, off, Section::AnnotationSets, r)) return false;
    }
    f_.annotationSetRefLists.push_back(std::move(l));
    return true;
}

bool DexReader::directory(std::size_t &pos) {
    AnnotationsDirectory d;
    const std::size_t at = pos;
    std::uint32_t classOff, nFields, nMethods, nParams;
    // The three counts are summed in 64 bits so that large u32 values cannot wrap; each entry is
    // eight bytes, an index followed by an offset.
    if (!u32(pos, classOff) || !u32(pos, nFields) || !u32(pos, nMethods) || !u32(pos, nParams) ||
        !ref(at, classOff, Section::AnnotationSets, d.classAnnotations) ||
        !fits(pos, std::uint64_t{nFields} + nMethods + nParams, 8, "annotated members"))
        return false;
    d.fields.resize(nFields);
    d.methods.resize(nMethods);
    d.parameters.resize(nParams);
    std::uint32_t idx, off;
    for (auto &e : d.fields) {
        const std::size_t eAt = pos;
        u32(pos, idx);
        u32(pos, off);
        // A bad offset is reported at eAt + 4, the entry's second word.
        if (!index(eAt, idx, f_.fields.size(), e.field, "field") ||
            !ref(eAt + 4, off, Section::AnnotationSets, e.set, false))
            return false;
    }
    for (auto &e : d.methods) {
        const std::size_t eAt = pos;
        u32(pos, idx);
        u32(pos, off);
        if (!index(eAt, idx, f_.methods.size(), e.method, "method") ||
            !ref(eAt + 4, off, Section::AnnotationSets, e.set, false))
            return false;
    }
    // Parameter entries are keyed by method like method entries, but they point to annotation set
    // ref lists.
    for (auto &e : d.parameters) {
        const std::size_t eAt = pos;
        u32(pos, idx);
        u32(pos, off);
        if (!index(eAt, idx, f_.methods.size(), e.method, "method") ||
            !ref(eAt + 4, off, Section::AnnotationSetRefLists, e.list, false))
            return false;
    }
    f_.directories.push_back(std::move(d));
    return true;
}

//--- debug info and code -------------------------------------------------------------

bool DexReader::debugInfo(std::size_t &pos) {
    DebugInfo d;
    std::uint32_t n;
    // lineStart is the starting line number; it is followed by the count of parameter names.
    if (!uleb(pos, d.lineStart) || !uleb(pos, n) || !fits(pos, n, 1, "parameter names"))
        return false;
    d.parameterNames.resize(n);
    for (StringIdx &s : d.parameterNames) {
        const std::size_t at = pos;
        std::uint32_t v;
        // Names use the uleb128p1 form (stored value minus one), and index gets its extra flag
        // here, as in every ulebp1 field in this file.
        if (!ulebp1(pos, v) || !index(at, v, f_.strings.size(), s, "string", true)) return false;
    }
    // Ops are read until EndSequence, which is itself stored; if the data runs out first, u8
    // fails.
    for (;;) {
        const std::size_t at = pos;
        DebugOp op;
        std::uint32_t v;
        if (!u8(pos, op.opcode)) return false;
        switch (op.opcode) {
        case DebugOp::AdvancePc:
        case DebugOp::EndLocal:
        case DebugOp::RestartLocal:
            if (!uleb(pos, op.value)) return false;
            break;
        case DebugOp::AdvanceLine:
            if (!sleb(pos, op.lineDiff)) return false;
            break;
        case DebugOp::StartLocal:
        case DebugOp::StartLocalExtended:
            // Errors for any operand of a local are reported at the op's first byte.
            if (!uleb(pos, op.value) || !ulebp1(pos, v) ||
                !index(at, v, f_.strings.size(), op.name, "string", true) || !ulebp1(pos, v) ||
                !index(at, v, f_.types.size(), op.type, "type", true))
                return false;
            if (op.opcode == DebugOp::StartLocalExtended &&
                (!ulebp1(pos, v) || !index(at, v, f_.strings.size(), op.signature, "string", true)))
                return false;
            break;
        case DebugOp::SetFile:
            if (!ulebp1(pos, v) || !index(at, v, f_.strings.size(), op.name, "string", true))
                return false;
            break;
        // These opcodes have no operands beyond the opcode byte.
        default: break; // END_SEQUENCE, prologue/epilogue marks, special opcodes
        }
        d.ops.push_back(op);
        if (op.opcode == DebugOp::EndSequence) break;
    }
    f_.debugInfos.push_back(std::move(d));
    return true;
}

bool DexReader::code(std::size_t &pos) {
    Code c;
    c.inputOffset = static_cast<std::uint32_t>(pos);
    const std::size_t at = pos;
    std::uint16_t nTries;
    std::uint32_t debugOff, nInsns;
    // The header is four u16 fields followed by the debug offset at byte 8, which is why its ref
    // is reported at at + 8, and then the count of code units.
    if (!u16(pos, c.registers) || !u16(pos, c.ins) || !u16(pos, c.outs) || !u16(pos, nTries) ||
        !u32(pos, debugOff) || !u32(pos, nInsns) ||
        !ref(at + 8, debugOff, Section::DebugInfos, c.debugInfo) ||
        !fits(pos, nInsns, 2, "code units"))
        return false;
    // Offsets of instructions and the try area are derived from where the code units begin.
    const std::size_t insnsOffset = pos;
    c.insns.resize(nInsns);
    // Reads here are unchecked because fits covered nInsns units of two bytes.
    for (std::uint16_t &u : c.insns) u16(pos, u);
    if (nTries > 0) {
        // The try items start on a four-byte boundary, so an odd unit count leaves two bytes of
        // padding, e.g. 3 units take 6 bytes and 2 are skipped.
        if (nInsns % 2 != 0) pos += 2;
        if (!fits(pos, nTries, 8, "try blocks")) return false;
        std::vector<std::uint16_t> handlerOffs(nTries);
        c.tries.resize(nTries);
        // Each try item is eight bytes: a u32 start, a u16 count of units and a u16 byte offset
        // into the handler list.
        for (std::size_t i = 0; i < nTries; ++i) {
            u32(pos, c.tries[i].start);
            u16(pos, c.tries[i].count);
            u16(pos, handlerOffs[i]);
        }
        // Handler offsets in try items count bytes from the start of the list, including its
        // leading count.
        const std::size_t listStart = pos;
        std::uint32_t n;
        if (!uleb(pos, n) || !fits(pos, n, 1, "catch handlers")) return false;
        std::vector<std::size_t> offs;
        c.handlers.resize(n);
        for (CatchHandler &h : c.handlers) {
            const std::size_t hAt = pos;
            // offs records each handler's byte offset from listStart, so the byte offsets stored
            // in try items can be matched to handler positions.
            offs.push_back(pos - listStart);
            std::int32_t size;
            if (!sleb(pos, size)) return false;
            // The signed size counts typed clauses, and the bound keeps its negation and later
            // arithmetic small.
            if (size < -65536 || size > 65536) return fail(hAt, "a catch handler is too large");
            // A size of zero or less means a catch-all address follows; -2 gives two typed clauses
            // plus catch-all, and 0 gives catch-all alone.
            h.hasCatchAll = size <= 0;
            const std::uint32_t clauses = static_cast<std::uint32_t>(size < 0 ? -size : size);
            // Each clause is at least two bytes, a type index and an address.
            if (!fits(pos, clauses, 2, "catch clauses")) return false;
            h.clauses.resize(clauses);
            for (CatchHandler::Clause &cl : h.clauses) {
                const std::size_t clAt = pos;
                std::uint32_t t;
                if (!uleb(pos, t) || !index(clAt, t, f_.types.size(), cl.type, "type") ||
                    !uleb(pos, cl.address))
                    return false;
            }
            if (h.hasCatchAll && !uleb(pos, h.catchAll)) return false;
        }
        for (std::size_t i = 0; i < nTries; ++i) {
            // offs rises strictly because pos only moves forward, so lower_bound can find an exact
            // match; with handlers at 1, 5 and 9, an offset of 5 maps to handler 1.
            auto it = std::lower_bound(offs.begin(), offs.end(), std::size_t{handlerOffs[i]});
            if (it == offs.end() || *it != handlerOffs[i])
                return fail(insnsOffset + 2 * std::size_t{nInsns},
                            "a try block points to no catch handler");
            c.tries[i].handler = static_cast<std::uint32_t>(it - offs.begin());
        }
    }
    // Instruction operands are checked only after the whole item has been read.
    if (!instructions(c, insnsOffset)) return false;
    f_.codes.push_back(std::move(c));
    return true;
}

bool DexReader::instructions(Code &c, std::size_t insnsOffset) {
    // counts and names are parallel tables indexed by an operand's kind, so their order must match
    // the kind values that instructionOperands produces.
    const std::size_t counts[] = {0,
                                  f_.strings.size(),
                                  f_.types.size(),
                                  f_.fields.size(),
                                  f_.methods.size(),
                                  f_.protos.size(),
                                  f_.callSites.size(),
                                  f_.methodHandles.size()};
    static const char *const names[] = {"",      "string", "type",      "field",
                                        "method", "proto", "call site", "method handle"};
    for (std::size_t pc = 0; pc < c.insns.size();) {
        const std::size_t at = insnsOffset + 2 * pc;
        // instructionLength gives the size in code units, with 0 for an opcode it does not know.
        const std::uint32_t length = instructionLength(c.insns, pc);
        if (length == 0)
            return unsupported(at, "unknown instruction " + hexNumber(c.insns[pc] & 0xff));
        // Comparing with the units left avoids overflow in pc + length.
        if (length > c.insns.size() - pc)
            return fail(at, "an instruction runs past the end of its code");
        // c.operands collects operands for the whole body, and first marks where this
        // instruction's own operands begin.
        const std::size_t first = c.operands.size();
        if ((c.insns[pc] & 0xff) != 0) // not a nop nor a payload
            instructionOperands(static_cast<std::uint8_t>(c.insns[pc] & 0xff),
                                static_cast<std::uint32_t>(pc), c.operands);
        for (std::size_t i = first; i < c.operands.size(); ++i) {
            const Operand &o = c.operands[i];
            // o.at is a code-unit position; a wide operand takes the next unit as its high half,
            // e.g. 0x5678 then 0x1234 give 0x12345678.
            std::uint32_t v = c.insns[o.at];
            if (o.wide) v |= std::uint32_t{c.insns[o.at + 1]} << 16;
            const auto k = static_cast<std::size_t>(o.kind);
            if (v >= counts[k])
                return fail(at, std::string(names[k]) + " index " + std::to_string(v) +
                                    " is out of range (" + std::to_string(counts[k]) +
                                    " in the file)");
        }
        // Advancing by length steps over an instruction's operand units and any payload data.
        pc += length;
    }
    return true;
}

} // namespace apkweld::dex
