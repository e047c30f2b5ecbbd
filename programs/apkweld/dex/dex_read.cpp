// Reading a DEX file: the header, the map list, the index tables, the classes.
// The map list drives the walk, so every item of the file is read (those that
// nothing refers to too) and kept in file order, which lets the writer give
// back a canonically laid out file byte for byte.
#include "dex/dex_reader.h"

#include <cstring>

namespace apkweld::dex {

// Builds the digits from the lowest nibble up, inserting each at the front; the do-while yields
// "0x0" for zero, and 0x1a gives "0x1a".
std::string hexNumber(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return "0x" + s;
}

// header() uses this to reject map entries whose offset is misaligned; the id tables, header, map
// list and the list-like data sections fall to the default of 4.
std::uint32_t sectionAlignment(Section s) {
    switch (s) {
    case Section::StringData:
    case Section::DebugInfos:
    case Section::Annotations:
    case Section::EncodedArrays:
    case Section::ClassData:
        return 1;
    default:
        return 4;
    }
}

// Only feeds messages; the trailing "unknown" is reached only for a value outside the enumerators.
const char *sectionName(Section s) {
    switch (s) {
    case Section::Header: return "header";
    case Section::StringIds: return "string_id";
    case Section::TypeIds: return "type_id";
    case Section::ProtoIds: return "proto_id";
    case Section::FieldIds: return "field_id";
    case Section::MethodIds: return "method_id";
    case Section::ClassDefs: return "class_def";
    case Section::CallSiteIds: return "call_site_id";
    case Section::MethodHandles: return "method_handle";
    case Section::MapList: return "map_list";
    case Section::TypeLists: return "type_list";
    case Section::AnnotationSetRefLists: return "annotation_set_ref_list";
    case Section::AnnotationSets: return "annotation_set";
    case Section::ClassData: return "class_data";
    case Section::Codes: return "code";
    case Section::StringData: return "string_data";
    case Section::DebugInfos: return "debug_info";
    case Section::Annotations: return "annotation";
    case Section::EncodedArrays: return "encoded_array";
    case Section::AnnotationsDirectories: return "annotations_directory";
    case Section::HiddenApiClassData: return "hiddenapi_class_data";
    }
    return "unknown";
}

namespace {

// The ranges mirror the enumerators of Section. Hidden API data passes here and is refused
// separately in header(), so it gets its own message.
bool knownSection(std::uint16_t t) {
    return t <= 0x0008 || (t >= 0x1000 && t <= 0x1003) || (t >= 0x2000 && t <= 0x2006) ||
           t == 0xF000;
}

} // namespace

//--- primitives ----------------------------------------------------------------

bool DexReader::fail(std::size_t offset, const std::string &message) {
    // Clamping keeps the reported offset inside the file even when an item's start was computed
    // past the end.
    if (offset > size_) offset = size_; // an item that would start past the end
    // Only the first failure is kept, so the checks that run after it cannot overwrite the
    // message. Returning false lets callers write `return fail(...)`.
    if (result_.ok) {
        result_.ok = false;
        result_.offset = offset;
        result_.message = message + " (at offset " + hexNumber(offset) + ")";
    }
    return false;
}

// Marks the result as unsupported, meaning the file is well formed but holds something the renamer
// does not handle, rather than damaged.
bool DexReader::unsupported(std::size_t offset, const std::string &message) {
    fail(offset, message);
    result_.unsupported = true;
    return false;
}

bool DexReader::u8(std::size_t &pos, std::uint8_t &v) {
    // pos advances only on success, so a failed read leaves it at the offset to report.
    if (pos >= size_) return fail(pos, "the file ends inside an item");
    v = data_[pos++];
    return true;
}

bool DexReader::u16(std::size_t &pos, std::uint16_t &v) {
    // Testing `size_ < 2` first keeps `size_ - 2` from wrapping on a tiny input; u32 below does
    // the same with 4.
    if (size_ < 2 || pos > size_ - 2) return fail(pos, "the file ends inside an item");
    v = get16(data_ + pos);
    pos += 2;
    return true;
}

bool DexReader::u32(std::size_t &pos, std::uint32_t &v) {
    if (size_ < 4 || pos > size_ - 4) return fail(pos, "the file ends inside an item");
    v = get32(data_ + pos);
    pos += 4;
    return true;
}

// At most five bytes; the fifth may carry only 4 bits (4 × 7 + 4 = 32), so any higher bit there,
// the continuation flag included, fails. Example: ff ff ff ff 0f decodes to 0xFFFFFFFF.
bool DexReader::uleb(std::size_t &pos, std::uint32_t &v) {
    const std::size_t start = pos;
    v = 0;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t b = 0;
        if (!u8(pos, b)) return false;
        if (i == 4 && b > 0x0f) return fail(start, "a LEB128 number does not fit 32 bits");
        v |= std::uint32_t{b & 0x7fu} << (7 * i);
        if (!(b & 0x80)) return true;
    }
    return true;
}

// Sign-extends from bit 6 of the last byte when fewer than 32 bits were filled. Example: the
// single byte 0x7f gives u = 0x7f, shift 7, bit 0x40 set, so u becomes 0xFFFFFFFF, which is -1.
// memcpy reinterprets the bits without a narrowing conversion. A sixth byte fails.
bool DexReader::sleb(std::size_t &pos, std::int32_t &v) {
    const std::size_t start = pos;
    std::uint32_t u = 0;
    int shift = 0;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t b = 0;
        if (!u8(pos, b)) return false;
        u |= std::uint32_t{b & 0x7fu} << shift;
        shift += 7;
        if (!(b & 0x80)) {
            if (shift < 32 && (b & 0x40)) u |= ~std::uint32_t{0} << shift;
            std::memcpy(&v, &u, sizeof v);
            return true;
        }
    }
    return fail(start, "a LEB128 number does not fit 32 bits");
}

// The stored value is the index plus one. Stored 5 gives index 4; stored 0 wraps to 0xFFFFFFFF,
// which is kNone.
bool DexReader::ulebp1(std::size_t &pos, std::uint32_t &v) {
    if (!uleb(pos, v)) return false;
    v -= 1; // 0 stands for "no index", which wraps to kNone
    return true;
}

// Dividing the space left instead of multiplying count by itemSize avoids overflow. Example: pos
// 0x100 in a 0x200-byte file with 12-byte items allows 21 items, so a count of 256 fails. The pos
// check comes first so the subtraction cannot wrap.
bool DexReader::fits(std::size_t pos, std::uint64_t count, std::uint64_t itemSize,
                     const char *what) {
    if (pos > size_ || count > (size_ - pos) / itemSize)
        return fail(pos, std::string("the count of ") + what + " (" + std::to_string(count) +
                             ") runs past the end of the file");
    return true;
}

// One vector of item start offsets per data section. strings() binary-searches the string_data one
// with lower_bound. Every section not named here shares the last slot.
std::vector<std::uint32_t> &DexReader::itemOffsets(Section s) {
    switch (s) {
    case Section::StringData: return offsets_[0];
    case Section::TypeLists: return offsets_[1];
    case Section::AnnotationSetRefLists: return offsets_[2];
    case Section::AnnotationSets: return offsets_[3];
    case Section::ClassData: return offsets_[4];
    case Section::Codes: return offsets_[5];
    case Section::DebugInfos: return offsets_[6];
    case Section::Annotations: return offsets_[7];
    case Section::EncodedArrays: return offsets_[8];
    case Section::AnnotationsDirectories: return offsets_[9];
    default: return offsets_[10];
    }
}

//--- header and map ------------------------------------------------------------

bool DexReader::header(const ReadOptions &options) {
    // 0x70 bytes is the fixed header size. The magic is "dex\n", three version digits and a zero
    // byte.
    if (size_ < 0x70) return fail(0, "the file is too short for a DEX header");
    static const char kVersions[][4] = {"035", "037", "038", "039"};
    if (std::memcmp(data_, "dex\n", 4) != 0 || data_[7] != 0)
        return fail(0, "this is not a DEX file");
    bool known = false;
    for (const char *v : kVersions) known = known || std::memcmp(data_ + 4, v, 3) == 0;
    if (!known)
        return unsupported(4, "DEX version " + std::string(data_ + 4, data_ + 7) +
                                  " is not supported");
    std::memcpy(f_.magic, data_, 8);
    std::size_t pos = 8;
    std::uint32_t checksum, fileSize, headerSize, endian, linkSize, linkOff, mapOff;
    // The u32 results are not checked here because size_ is at least 0x70 and every field read
    // lies below it. Jumping to 32 skips the 20-byte SHA-1 signature at 12.
    u32(pos, checksum);
    pos = 32;
    u32(pos, fileSize);
    u32(pos, headerSize);
    u32(pos, endian);
    u32(pos, linkSize);
    u32(pos, linkOff);
    u32(pos, mapOff);
    // The Adler-32 covers everything after the magic and the checksum itself, so it starts at byte
    // 12.
    if (options.checkChecksum && adler32(data_ + 12, size_ - 12) != checksum)
        return fail(8, "the checksum does not match the file (damaged?)");
    if (fileSize != size_)
        return fail(32, "the header gives a file size of " + std::to_string(fileSize) +
                            " bytes, the file has " + std::to_string(size_));
    if (headerSize != 0x70) return fail(36, "the header size is not 0x70");
    // The tag read back byte-reversed means the file was written big-endian.
    if (endian == 0x78563412) return unsupported(40, "big-endian DEX files are not supported");
    if (endian != 0x12345678) return fail(40, "the endian tag is not valid");
    if (linkSize != 0 || linkOff != 0)
        return unsupported(44, "statically linked DEX files (link section) are not supported");
    // data_off sits at 108 (0x6c); layout uses it to find where the data area begins.
    pos = 108;
    u32(pos, dataOff_);
    if (dataOff_ > size_) return fail(108, "the data section starts past the end of the file");
    // The map list must be at a non-zero, 4-aligned offset inside the file.
    if (mapOff == 0 || mapOff % 4 != 0 || mapOff >= size_)
        return fail(52, "the map list offset is not valid");
    pos = mapOff;
    std::uint32_t count;
    // Each map item is 12 bytes: a u16 type, a u16 unused, a u32 size and a u32 offset. fits() has
    // covered all of them, so the reads in the loop need no checks.
    if (!u32(pos, count) || !fits(pos, count, 12, "map entries")) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = pos;
        std::uint16_t type, unused;
        MapEntry e{};
        u16(pos, type);
        u16(pos, unused);
        u32(pos, e.size);
        u32(pos, e.offset);
        if (!knownSection(type))
            return unsupported(at, "the map lists a section of unknown type " + hexNumber(type));
        e.type = static_cast<Section>(type);
        if (e.type == Section::HiddenApiClassData)
            return unsupported(at, "hidden API data (hiddenapi_class_data) is not supported");
        // Each type may appear once; entry() relies on this when it returns the first match.
        for (const MapEntry &m : map_)
            if (m.type == e.type)
                return fail(at, std::string("the map lists the ") + sectionName(e.type) +
                                    " section twice");
        // Strictly rising offsets mean the map lists sections in file order, which layout then
        // keeps for the writer.
        if (!map_.empty() && e.offset <= map_.back().offset)
            return fail(at, "the map's sections are not in file order");
        if (e.offset >= size_ || e.size == 0)
            return fail(at, std::string("the ") + sectionName(e.type) +
                                " section lies outside the file or is empty");
        if (e.offset % sectionAlignment(e.type) != 0)
            return fail(at, std::string("the ") + sectionName(e.type) +
                                " section is not aligned");
        map_.push_back(e);
    }
    // The header must be a single item at offset 0, and the map list must name itself at mapOff
    // with one item.
    const MapEntry *h = entry(Section::Header), *m = entry(Section::MapList);
    if (!h || h->offset != 0 || h->size != 1)
        return fail(mapOff, "the map does not list the header at offset 0");
    if (!m || m->offset != mapOff || m->size != 1)
        return fail(mapOff, "the map does not list itself");
    // The header's counts and offsets of the index tables must agree with the map.
    static const Section kIds[] = {Section::StringIds, Section::TypeIds, Section::ProtoIds,
                                   Section::FieldIds, Section::MethodIds, Section::ClassDefs};
    // The header holds six (size, offset) pairs for the id tables from byte 56, 8 bytes apart; i =
    // 2 reads protos at 72. When the map lacks a table, only a zero count is accepted and the
    // offset is not compared.
    for (int i = 0; i < 6; ++i) {
        pos = 56 + 8 * static_cast<std::size_t>(i);
        std::uint32_t n, off;
        u32(pos, n);
        u32(pos, off);
        const MapEntry *e = entry(kIds[i]);
        if (e ? (e->size != n || e->offset != off) : n != 0)
            return fail(56 + 8 * static_cast<std::size_t>(i),
                        std::string("the header and the map disagree on the ") +
                            sectionName(kIds[i]) + " section");
    }
    // Copied in map order, which the check above made file order.
    for (const MapEntry &e : map_) f_.layout.push_back({e.type, e.offset});
    f_.firstDataSection = f_.layout.size();
    // The first non-header section at or after data_off starts the data area. When there is none,
    // firstDataSection stays at layout.size().
    for (std::size_t i = 0; i < f_.layout.size(); ++i)
        if (f_.layout[i].inputOffset >= dataOff_ && f_.layout[i].type != Section::Header) {
            f_.firstDataSection = i;
            break;
        }
    return true;
}

// A linear search; duplicates were refused in header(), so the first match is the only one.
const DexReader::MapEntry *DexReader::entry(Section s) const {
    for (const MapEntry &e : map_)
        if (e.type == s) return &e;
    return nullptr;
}

// An absent table is no error; it reads as count 0 at offset 0. A present one is bounds-checked,
// and its byte range is recorded in ends_ for checkOverlaps().
bool DexReader::idSection(Section s, std::uint32_t itemSize, std::size_t &pos,
                          std::uint32_t &count) {
    const MapEntry *e = entry(s);
    count = e ? e->size : 0;
    pos = e ? e->offset : 0;
    if (!e) return true;
    if (!fits(pos, count, itemSize, sectionName(s))) return false;
    ends_.push_back({pos, pos + std::size_t{count} * itemSize});
    return true;
}

//--- index tables ------------------------------------------------------------

namespace {

// Checks modified UTF-8 and counts its UTF-16 code units; false when invalid
// (a stray continuation byte, a four-byte form, a raw zero).
bool mutf8Units(const std::uint8_t *p, std::size_t n, std::uint32_t &units) {
    // Each pass consumes one 1-, 2- or 3-byte sequence and counts one UTF-16 unit. A supplementary
    // character is stored as two 3-byte surrogates and so counts two. Example: c3 a9 has lead 0xc3
    // & 0xe0 == 0xc0, one continuation byte, one unit. Lead bytes 0x80-0xbf and 0xf0 and up are
    // refused.
    units = 0;
    for (std::size_t i = 0; i < n; ++units) {
        const std::uint8_t b = p[i];
        std::size_t extra;
        if (b < 0x80)
            extra = 0;
        else if ((b & 0xe0) == 0xc0)
            extra = 1;
        else if ((b & 0xf0) == 0xe0)
            extra = 2;
        else
            return false;
        // Written as `n - i - 1 < extra` so a sequence cut short by the end of the string is
        // refused without reading past n.
        if (n - i - 1 < extra) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xc0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

} // namespace

// Reads every string_data item in file order first, then the string_ids. Each id's offset must be
// exactly the start of a found item. users records which ids share each data item, so
// stringDataOrder lists ids grouped by data item in file order.
bool DexReader::strings() {
    struct Data {
        std::string text;
        std::uint32_t units;
    };
    std::vector<Data> data;
    if (!items(Section::StringData, [&](std::size_t &pos) {
            const std::size_t at = pos;
            Data d;
            if (!uleb(pos, d.units)) return false;
            // The search is bounded by the end of the file. uleb succeeded, so pos is at most
            // size_, and a string at the very end finds no zero and fails.
            const void *end = std::memchr(data_ + pos, 0, size_ - pos);
            if (!end) return fail(at, "a string has no end");
            const std::size_t n = static_cast<const std::uint8_t *>(end) - (data_ + pos);
            std::uint32_t units;
            if (!mutf8Units(data_ + pos, n, units))
                return fail(pos, "a string is not valid modified UTF-8");
            // The declared UTF-16 length must equal the counted one; renamePackageStrings later
            // adjusts utf16Size by the byte difference and relies on it.
            if (units != d.units)
                return fail(at, "a string's length does not match its characters");
            d.text.assign(reinterpret_cast<const char *>(data_ + pos), n);
            data.push_back(std::move(d));
            // Steps over the terminating zero to the next item.
            pos += n + 1;
            return true;
        }))
        return false;
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::StringIds, 4, pos, count)) return false;
    const std::vector<std::uint32_t> &offs = itemOffsets(Section::StringData);
    std::vector<std::vector<std::uint32_t>> users(data.size());
    f_.strings.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = pos;
        std::uint32_t off;
        u32(pos, off);
        auto it = std::lower_bound(offs.begin(), offs.end(), off);
        if (it == offs.end() || *it != off)
            return fail(at, "offset " + hexNumber(off) + " is not the start of a string_data item");
        const std::size_t k = static_cast<std::size_t>(it - offs.begin());
        f_.strings.push_back({data[k].text, data[k].units});
        users[k].push_back(i);
    }
    for (const auto &u : users)
        for (std::uint32_t i : u) f_.stringDataOrder.push_back(StringIdx(i));
    return true;
}

bool DexReader::typeIds() {
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::TypeIds, 4, pos, count)) return false;
    // 65536 is the number of values in a 16-bit index, the width with which type lists, field_ids
    // and method_ids refer to types.
    if (count > 65536) return fail(pos, "more than 65536 types");
    f_.types.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = pos;
        std::uint32_t s;
        u32(pos, s);
        if (!index(at, s, f_.strings.size(), f_.types[i], "string")) return false;
    }
    return true;
}

bool DexReader::typeLists() {
    return items(Section::TypeLists, [&](std::size_t &pos) {
        std::uint32_t n;
        // fits() runs before the resize, so a corrupt huge count fails instead of allocating.
        if (!u32(pos, n) || !fits(pos, n, 2, "types in a list")) return false;
        TypeList l;
        l.types.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t at = pos;
            std::uint16_t t;
            u16(pos, t);
            if (!index(at, t, f_.types.size(), l.types[i], "type")) return false;
        }
        f_.typeLists.push_back(std::move(l));
        return true;
    });
}

// Each proto_id is 12 bytes: shorty string, return type and a type_list offset. typeLists() must
// already have run for ref() to resolve the parameters.
bool DexReader::protos() {
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::ProtoIds, 12, pos, count)) return false;
    if (count > 65536) return fail(pos, "more than 65536 prototypes");
    f_.protos.resize(count);
    for (Proto &p : f_.protos) {
        const std::size_t at = pos;
        std::uint32_t shorty, ret, params;
        u32(pos, shorty);
        u32(pos, ret);
        u32(pos, params);
        if (!index(at, shorty, f_.strings.size(), p.shorty, "string") ||
            !index(at + 4, ret, f_.types.size(), p.returnType, "type") ||
            !ref(at + 8, params, Section::TypeLists, p.parameters))
            return false;
    }
    return true;
}

// field_id and method_id are both 8 bytes: a u16 owner, a u16 type or proto, and a u32 name.
bool DexReader::fieldsAndMethods() {
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::FieldIds, 8, pos, count)) return false;
    f_.fields.resize(count);
    for (Field &fd : f_.fields) {
        const std::size_t at = pos;
        std::uint16_t owner, type;
        std::uint32_t name;
        u16(pos, owner);
        u16(pos, type);
        u32(pos, name);
        if (!index(at, owner, f_.types.size(), fd.owner, "type") ||
            !index(at + 2, type, f_.types.size(), fd.type, "type") ||
            !index(at + 4, name, f_.strings.size(), fd.name, "string"))
            return false;
    }
    if (!idSection(Section::MethodIds, 8, pos, count)) return false;
    f_.methods.resize(count);
    for (Method &m : f_.methods) {
        const std::size_t at = pos;
        std::uint16_t owner, proto;
        std::uint32_t name;
        u16(pos, owner);
        u16(pos, proto);
        u32(pos, name);
        if (!index(at, owner, f_.types.size(), m.owner, "type") ||
            !index(at + 2, proto, f_.protos.size(), m.proto, "proto") ||
            !index(at + 4, name, f_.strings.size(), m.name, "string"))
            return false;
    }
    return true;
}

// Kinds above 8 are refused as unsupported. The u16 target is checked against fields or methods
// according to isField(), which is kind 0-3.
bool DexReader::methodHandles() {
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::MethodHandles, 8, pos, count)) return false;
    f_.methodHandles.resize(count);
    for (MethodHandle &h : f_.methodHandles) {
        const std::size_t at = pos;
        std::uint16_t target;
        u16(pos, h.kind);
        u16(pos, h.reserved1);
        u16(pos, target);
        u16(pos, h.reserved2);
        if (h.kind > 8) return unsupported(at, "a method handle of unknown kind " + hexNumber(h.kind));
        if (h.isField() ? !index(at + 4, target, f_.fields.size(), h.field, "field")
                        : !index(at + 4, target, f_.methods.size(), h.method, "method"))
            return false;
    }
    return true;
}

// Each call_site_id is a 4-byte offset of an encoded array; read() reads the encoded arrays before
// this.
bool DexReader::callSites() {
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::CallSiteIds, 4, pos, count)) return false;
    f_.callSites.resize(count);
    for (CallSite &c : f_.callSites) {
        const std::size_t at = pos;
        std::uint32_t off;
        u32(pos, off);
        if (!ref(at, off, Section::EncodedArrays, c.array, false)) return false;
    }
    return true;
}

//--- classes -------------------------------------------------------------------

bool DexReader::classData(std::size_t &pos) {
    // Four uleb sizes come first: static fields, instance fields, direct methods, virtual methods.
    // The member count is summed in 64 bits and checked at 2 bytes each, a lower bound on any
    // entry's size, before any entry is read.
    ClassData d;
    std::uint32_t sizes[4];
    for (std::uint32_t &n : sizes)
        if (!uleb(pos, n)) return false;
    if (!fits(pos, std::uint64_t{sizes[0]} + sizes[1] + sizes[2] + sizes[3], 2, "class members"))
        return false;
    std::vector<ClassData::FieldEntry> *fieldLists[2] = {&d.staticFields, &d.instanceFields};
    for (int l = 0; l < 2; ++l) {
        // Indices are delta-coded and restart in each list: diffs 5, 2, 3 give 5, 7, 10. The
        // 64-bit sum is clamped to kNone - 1 so an overflow fails the range check instead of
        // reading as kNone.
        std::uint64_t idx = 0;
        for (std::uint32_t i = 0; i < sizes[l]; ++i) {
            const std::size_t at = pos;
            std::uint32_t diff;
            ClassData::FieldEntry e;
            if (!uleb(pos, diff) || !uleb(pos, e.access)) return false;
            idx = (i == 0 ? 0 : idx) + diff;
            if (!index(at, idx > kNone ? kNone - 1 : static_cast<std::uint32_t>(idx),
                       f_.fields.size(), e.field, "field"))
                return false;
            fieldLists[l]->push_back(e);
        }
    }
    std::vector<ClassData::MethodEntry> *methodLists[2] = {&d.directMethods, &d.virtualMethods};
    for (int l = 0; l < 2; ++l) {
        std::uint64_t idx = 0;
        for (std::uint32_t i = 0; i < sizes[2 + l]; ++i) {
            const std::size_t at = pos;
            std::uint32_t diff, codeOff;
            ClassData::MethodEntry e;
            // Method entries add a code offset. The code items were read before class data in
            // read(), so ref() can resolve it.
            if (!uleb(pos, diff) || !uleb(pos, e.access) || !uleb(pos, codeOff)) return false;
            idx = (i == 0 ? 0 : idx) + diff;
            if (!index(at, idx > kNone ? kNone - 1 : static_cast<std::uint32_t>(idx),
                       f_.methods.size(), e.method, "method") ||
                !ref(at, codeOff, Section::Codes, e.code))
                return false;
            methodLists[l]->push_back(e);
        }
    }
    f_.classData.push_back(std::move(d));
    return true;
}

// Each class_def is eight u32: class, access, superclass, interfaces, source file, annotations,
// class data, static values. fits() in idSection covers the reads, so their results go unchecked.
bool DexReader::classDefs() {
    std::size_t pos;
    std::uint32_t count;
    if (!idSection(Section::ClassDefs, 32, pos, count)) return false;
    f_.classes.resize(count);
    for (ClassDef &c : f_.classes) {
        const std::size_t at = pos;
        std::uint32_t v[8];
        for (std::uint32_t &x : v) u32(pos, x);
        c.access = v[1];
        if (!index(at, v[0], f_.types.size(), c.type, "type") ||
            !index(at + 8, v[2], f_.types.size(), c.super, "type", true) ||
            !ref(at + 12, v[3], Section::TypeLists, c.interfaces) ||
            !index(at + 16, v[4], f_.strings.size(), c.sourceFile, "string", true) ||
            !ref(at + 20, v[5], Section::AnnotationsDirectories, c.annotations) ||
            !ref(at + 24, v[6], Section::ClassData, c.data) ||
            !ref(at + 28, v[7], Section::EncodedArrays, c.staticValues))
            return false;
    }
    return true;
}

// Sorted by start, each recorded range must end before the next begins, and the last must end
// inside the file.
bool DexReader::checkOverlaps() {
    std::sort(ends_.begin(), ends_.end());
    for (std::size_t i = 0; i + 1 < ends_.size(); ++i)
        if (ends_[i].second > ends_[i + 1].first)
            return fail(ends_[i + 1].first, "two sections overlap");
    if (!ends_.empty() && ends_.back().second > size_)
        return fail(ends_.back().first, "a section runs past the end of the file");
    return true;
}

// The reset means a reader reused for a second read starts from an empty model.
DexResult DexReader::read(const ReadOptions &options) {
    f_ = DexFile();
    // In the order of their dependencies, whatever the file's order: an item
    // is read after the items it refers to.
    bool ok = header(options) && strings() && typeIds() && typeLists() && protos() &&
              fieldsAndMethods() && methodHandles() &&
              items(Section::EncodedArrays,
                    [&](std::size_t &pos) {
                        // Appended before decoding so encodedArray() fills the vector in place;
                        // the position of the array in the vector is its EncodedArrayRef.
                        f_.encodedArrays.emplace_back();
                        return encodedArray(pos, f_.encodedArrays.back().values, 0);
                    }) &&
              callSites() && items(Section::Annotations, [&](std::size_t &p) { return annotation(p); }) &&
              items(Section::AnnotationSets, [&](std::size_t &p) { return annotationSet(p); }) &&
              items(Section::AnnotationSetRefLists,
                    [&](std::size_t &p) { return annotationSetRefList(p); }) &&
              items(Section::AnnotationsDirectories, [&](std::size_t &p) { return directory(p); }) &&
              items(Section::DebugInfos, [&](std::size_t &p) { return debugInfo(p); }) &&
              items(Section::Codes, [&](std::size_t &p) { return code(p); }) &&
              items(Section::ClassData, [&](std::size_t &p) { return classData(p); }) &&
              classDefs();
    if (ok) {
        const MapEntry *h = entry(Section::Header);
        const MapEntry *m = entry(Section::MapList);
        // The header is known to be at offset 0, so its range is 0 to 0x70. The map list spans a
        // 4-byte count plus 12 bytes per entry.
        ends_.push_back({h->offset, 0x70});
        ends_.push_back({m->offset, m->offset + 4 + std::size_t{12} * map_.size()});
        // Its return value is not needed here, because a failure is recorded in result_.
        checkOverlaps();
    }
    // On any failure the model is emptied, so a caller never sees a partial model.
    if (!result_.ok) f_ = DexFile();
    return result_;
}

DexResult readDex(const Bytes &in, DexFile &out, const ReadOptions &options) {
    return DexReader(in, out).read(options);
}

} // namespace apkweld::dex
