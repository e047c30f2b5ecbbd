// The DEX reader's inner parts, shared by dex_read.cpp (header, map, index
// tables, classes) and dex_read_items.cpp (code, debug info, values,
// annotations). Everything it reads is outside input: each read is checked
// against the end of the file, each offset against the items of its section,
// each index against its table.
#pragma once

#include "dex/dex_model.h"

#include <algorithm>
#include <string>
#include <vector>

namespace apkweld::dex {

std::string hexNumber(std::uint64_t v);

class DexReader {
  public:
    DexReader(const Bytes &in, DexFile &f) : data_(in.data()), size_(in.size()), f_(f) {}
    DexResult read(const ReadOptions &options);

  private:
    struct MapEntry {
        Section type;
        std::uint32_t size;
        std::uint32_t offset;
    };

    // The first failure; every parsing function returns false after it.
    bool fail(std::size_t offset, const std::string &message);
    bool unsupported(std::size_t offset, const std::string &message);

    bool u8(std::size_t &pos, std::uint8_t &v);
    bool u16(std::size_t &pos, std::uint16_t &v);
    bool u32(std::size_t &pos, std::uint32_t &v);
    bool uleb(std::size_t &pos, std::uint32_t &v);
    bool sleb(std::size_t &pos, std::int32_t &v);
    bool ulebp1(std::size_t &pos, std::uint32_t &v); // kNone for -1
    // A count of items of at least `itemSize` bytes each that must still fit.
    bool fits(std::size_t pos, std::uint64_t count, std::uint64_t itemSize, const char *what);

    template <class I> bool index(std::size_t at, std::uint32_t v, std::size_t count, I &out,
                                  const char *what, bool noneAllowed = false) {
        if (v == kNone && noneAllowed) {
            out = I();
            return true;
        }
        if (v >= count)
            return fail(at, std::string(what) + " index " + std::to_string(v) +
                                " is out of range (" + std::to_string(count) + " in the file)");
        out = I(v);
        return true;
    }
    // Resolves the offset of an item of `section` (0: none when allowed).
    template <class R> bool ref(std::size_t at, std::uint32_t offset, Section section, R &out,
                                bool noneAllowed = true) {
        if (offset == 0 && noneAllowed) {
            out = R();
            return true;
        }
        const std::vector<std::uint32_t> &offs = itemOffsets(section);
        auto it = std::lower_bound(offs.begin(), offs.end(), offset);
        if (it == offs.end() || *it != offset)
            return fail(at, "offset " + hexNumber(offset) + " is not the start of a " +
                                sectionName(section) + " item");
        out = R(static_cast<std::uint32_t>(it - offs.begin()));
        return true;
    }
    std::vector<std::uint32_t> &itemOffsets(Section s);

    bool header(const ReadOptions &options);
    bool mapList();
    const MapEntry *entry(Section s) const;
    // Walks the items of a section, each aligned as its type requires;
    // `item` parses one at pos and moves pos past it.
    template <class F> bool items(Section s, F item) {
        const MapEntry *e = entry(s);
        if (!e) return true;
        const std::uint32_t align = sectionAlignment(s);
        std::vector<std::uint32_t> &offs = itemOffsets(s);
        std::size_t pos = e->offset;
        for (std::uint32_t i = 0; i < e->size; ++i) {
            pos = (pos + align - 1) / align * align;
            if (pos >= size_) return fail(pos, std::string(sectionName(s)) + " item past the end");
            offs.push_back(static_cast<std::uint32_t>(pos));
            if (!item(pos)) return false;
        }
        ends_.push_back({e->offset, pos});
        return true;
    }
    bool idSection(Section s, std::uint32_t itemSize, std::size_t &pos, std::uint32_t &count);

    bool strings();
    bool typeIds();
    bool typeLists();
    bool protos();
    bool fieldsAndMethods();
    bool methodHandles();
    bool callSites();
    bool classDefs();
    bool classData(std::size_t &pos);
    bool checkOverlaps();

    // dex_read_items.cpp
    bool encodedValue(std::size_t &pos, EncodedValue &v, int depth);
    bool encodedArray(std::size_t &pos, std::vector<EncodedValue> &values, int depth);
    bool annotationElements(std::size_t &pos, TypeIdx &type,
                            std::vector<AnnotationElement> &elements, int depth);
    bool annotation(std::size_t &pos);
    bool annotationSet(std::size_t &pos);
    bool annotationSetRefList(std::size_t &pos);
    bool directory(std::size_t &pos);
    bool debugInfo(std::size_t &pos);
    bool code(std::size_t &pos);
    bool instructions(Code &c, std::size_t insnsOffset);

    const std::uint8_t *data_;
    std::size_t size_;
    DexFile &f_;
    DexResult result_;
    std::vector<MapEntry> map_;
    std::uint32_t dataOff_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> ends_; // sections: start, end
    std::vector<std::uint32_t> offsets_[11];
};

} // namespace apkweld::dex
