// The app's code (classes.dex) edited without a disassembler: the package
// rename that change_package asks for, done on the DEX file itself.
//
// The file is read into a model (dex_model.h), the strings and types of the
// old package are renamed, every table the runtime wants sorted is sorted
// again, every index is remapped, and the file is laid out anew with its map,
// checksum and signature. What the renamer does not handle is refused with a
// message naming it; it never writes a file the runtime would reject.
#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace apkweld {

struct DexResult {
    bool ok = true;
    std::string message;
    std::size_t offset = 0; // in the input file, where known
    // The file is sound but holds something the renamer does not handle
    // (as opposed to a damaged file).
    bool unsupported = false;
    explicit operator bool() const { return ok; }
};

// Renames the package in a DEX file: type descriptors L<old/path>/... and the
// old dotted name as a whole word in strings (as the smali rewrite of
// change_package does), re-sorted and laid out again. A file that holds
// nothing of the old package comes back unchanged. Unsupported cases are
// refused, never written wrongly.
DexResult renamePackage(const Bytes &dex, const std::string &oldPackage,
                        const std::string &newPackage, Bytes &out);

// Reads a DEX file and writes it again without edits (sorted, laid out by the
// writer). A file laid out canonically comes back byte for byte; see
// dex_write.cpp for what that means.
DexResult rewriteDex(const Bytes &dex, Bytes &out);

} // namespace apkweld
