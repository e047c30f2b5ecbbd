// The Dalvik instruction formats, as far as the renamer needs them: how long
// each instruction is, and where it carries a string, type, field, method,
// proto, call site or method handle index.
#include "dex/dex_model.h"

#include <array>

namespace apkweld::dex {

namespace {

struct OpInfo {
    std::uint8_t units = 0; // 0: an opcode the format leaves unused
    IndexKind kind = IndexKind::None;
};

using OpTable = std::array<OpInfo, 256>;

void set(OpTable &t, int first, int last, std::uint8_t units, IndexKind kind = IndexKind::None) {
    for (int op = first; op <= last; ++op) t[static_cast<std::size_t>(op)] = {units, kind};
}

OpTable makeTable() {
    OpTable t{};
    set(t, 0x00, 0x01, 1);                    // nop, move
    set(t, 0x02, 0x02, 2);                    // move/from16
    set(t, 0x03, 0x03, 3);                    // move/16
    set(t, 0x04, 0x04, 1);                    // move-wide
    set(t, 0x05, 0x05, 2);
    set(t, 0x06, 0x06, 3);
    set(t, 0x07, 0x07, 1);                    // move-object
    set(t, 0x08, 0x08, 2);
    set(t, 0x09, 0x09, 3);
    set(t, 0x0a, 0x12, 1);                    // move-result .. return-object, const/4
    set(t, 0x13, 0x13, 2);                    // const/16
    set(t, 0x14, 0x14, 3);                    // const
    set(t, 0x15, 0x16, 2);                    // const/high16, const-wide/16
    set(t, 0x17, 0x17, 3);                    // const-wide/32
    set(t, 0x18, 0x18, 5);                    // const-wide
    set(t, 0x19, 0x19, 2);                    // const-wide/high16
    set(t, 0x1a, 0x1a, 2, IndexKind::String); // const-string
    set(t, 0x1b, 0x1b, 3, IndexKind::String); // const-string/jumbo
    set(t, 0x1c, 0x1c, 2, IndexKind::Type);   // const-class
    set(t, 0x1d, 0x1e, 1);                    // monitor-enter/exit
    set(t, 0x1f, 0x20, 2, IndexKind::Type);   // check-cast, instance-of
    set(t, 0x21, 0x21, 1);                    // array-length
    set(t, 0x22, 0x23, 2, IndexKind::Type);   // new-instance, new-array
    set(t, 0x24, 0x25, 3, IndexKind::Type);   // filled-new-array(/range)
    set(t, 0x26, 0x26, 3);                    // fill-array-data
    set(t, 0x27, 0x28, 1);                    // throw, goto
    set(t, 0x29, 0x29, 2);                    // goto/16
    set(t, 0x2a, 0x2c, 3);                    // goto/32, packed-switch, sparse-switch
    set(t, 0x2d, 0x3d, 2);                    // cmp*, if-*
    set(t, 0x44, 0x51, 2);                    // aget*, aput*
    set(t, 0x52, 0x5f, 2, IndexKind::Field);  // iget*, iput*
    set(t, 0x60, 0x6d, 2, IndexKind::Field);  // sget*, sput*
    set(t, 0x6e, 0x72, 3, IndexKind::Method); // invoke-*
    set(t, 0x74, 0x78, 3, IndexKind::Method); // invoke-*/range
    set(t, 0x7b, 0x8f, 1);                    // unary operations and conversions
    set(t, 0x90, 0xaf, 2);                    // binary operations
    set(t, 0xb0, 0xcf, 1);                    // binary operations /2addr
    set(t, 0xd0, 0xe2, 2);                    // binary operations /lit16, /lit8
    set(t, 0xfa, 0xfb, 4, IndexKind::Method); // invoke-polymorphic(/range), + proto
    set(t, 0xfc, 0xfd, 3, IndexKind::CallSite);     // invoke-custom(/range)
    set(t, 0xfe, 0xfe, 2, IndexKind::MethodHandle); // const-method-handle
    set(t, 0xff, 0xff, 2, IndexKind::Proto);        // const-method-type
    return t;
}

const OpTable &table() {
    static const OpTable t = makeTable();
    return t;
}

constexpr std::uint32_t kTooLong = 0xFFFFFFFFu;

} // namespace

std::uint32_t instructionLength(const std::vector<std::uint16_t> &insns, std::size_t pc) {
    const std::uint16_t unit = insns[pc];
    const std::size_t left = insns.size() - pc;
    if ((unit & 0xff) == 0 && unit != 0) {
        // A payload of a switch or of fill-array-data: its size is in its header.
        if (left < 2) return kTooLong;
        const std::uint64_t size = insns[pc + 1];
        std::uint64_t units = 0;
        if (unit == 0x0100) {
            units = 4 + size * 2;
        } else if (unit == 0x0200) {
            units = 2 + size * 4;
        } else if (unit == 0x0300) {
            if (left < 4) return kTooLong;
            const std::uint64_t count = insns[pc + 2] | (std::uint64_t{insns[pc + 3]} << 16);
            units = 4 + (size * count + 1) / 2;
        } else {
            return 0;
        }
        return units > left ? kTooLong : static_cast<std::uint32_t>(units);
    }
    return table()[unit & 0xff].units;
}

void instructionOperands(std::uint8_t opcode, std::uint32_t pc, std::vector<Operand> &out) {
    const OpInfo &info = table()[opcode];
    if (info.kind == IndexKind::None) return;
    out.push_back({pc + 1, info.kind, opcode == 0x1b});
    if (opcode == 0xfa || opcode == 0xfb) out.push_back({pc + 3, IndexKind::Proto, false});
}

} // namespace apkweld::dex
