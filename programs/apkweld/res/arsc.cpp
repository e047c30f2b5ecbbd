#include "res/arsc.h"

#include <algorithm>
#include <map>

namespace apkweld {

using namespace res;

namespace {

constexpr std::uint32_t kNoEntry32 = 0xffffffffu;
constexpr std::uint16_t kNoEntry16 = 0xffff;
constexpr std::size_t kPackageFieldsEnd = 284;  // through lastPublicKey
constexpr std::size_t kPackageHeaderFull = 288; // with typeIdOffset
// Chunks a package may hold that no edit of ours touches: the shared
// library table, overlayables and staged aliases. Kept as they are.
bool isKeptChunk(std::uint16_t type) { return type >= 0x0203 && type <= 0x0206; }

std::size_t entrySize(const ArscEntry &e) {
    if (e.compact()) return 8;
    return e.complex() ? 16 + 12 * e.map.size() : 16;
}

void writeEntry(Bytes &out, const ArscEntry &e) {
    if (e.compact()) {
        put16(out, static_cast<std::uint16_t>(e.key));
        put16(out, static_cast<std::uint16_t>((e.value.type << 8) | (e.flags & 0xff)));
        put32(out, e.value.data);
        return;
    }
    put16(out, e.complex() ? 16 : 8);
    put16(out, e.flags);
    put32(out, e.key);
    if (!e.complex()) {
        writeValue(out, e.value);
        return;
    }
    put32(out, e.parent);
    put32(out, static_cast<std::uint32_t>(e.map.size()));
    for (const auto &[name, value] : e.map) {
        put32(out, name);
        writeValue(out, value);
    }
}

// Reads the entry at `at` of the entries area p[0, avail).
ResResult readEntry(const std::uint8_t *p, std::size_t avail, std::size_t at, std::size_t base,
                    ArscEntry &e, std::size_t &size) {
    if (at > avail || avail - at < 8)
        return resFailure("an entry runs past its type chunk", base + at);
    const std::uint8_t *q = p + at;
    const std::uint16_t first = get16(q), flags = get16(q + 2);
    if (flags & kEntryCompact) {
        if (flags & kEntryComplex)
            return resFailure("a compact entry claims to be complex", base + at + 2);
        e.flags = flags & 0xff;
        e.key = first;
        e.value.type = static_cast<std::uint8_t>(flags >> 8);
        e.value.data = get32(q + 4);
        size = 8;
        return {};
    }
    e.flags = flags;
    e.key = get32(q + 4);
    if (!(flags & kEntryComplex)) {
        if (first != 8) return resFailure("an entry has an unknown size", base + at);
        if (avail - at < 16) return resFailure("an entry runs past its type chunk", base + at);
        if (!readValue(q + 8, e.value))
            return resFailure("a value has an unknown size", base + at + 8);
        size = 16;
        return {};
    }
    if (first != 16) return resFailure("a complex entry has an unknown size", base + at);
    if (avail - at < 16) return resFailure("an entry runs past its type chunk", base + at);
    e.parent = get32(q + 8);
    const std::uint32_t count = get32(q + 12);
    if (count > (avail - at - 16) / 12)
        return resFailure("a complex entry runs past its type chunk", base + at + 12);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t *m = q + 16 + 12 * i;
        ResValue v;
        if (!readValue(m + 4, v))
            return resFailure("a value has an unknown size", base + at + 20 + 12 * i);
        e.map.emplace_back(get32(m), v);
    }
    size = 16 + 12 * static_cast<std::size_t>(count);
    return {};
}

ResResult readType(const std::uint8_t *p, const ChunkHeader &h, std::size_t base, ArscType &t) {
    if (h.headerSize < 24) return resFailure("a type chunk header is too short", base + 2);
    t.id = p[8];
    t.flags = p[9];
    t.reserved = get16(p + 10);
    const std::uint32_t count = get32(p + 12), entriesStart = get32(p + 16);
    t.config.assign(p + 20, p + h.headerSize);
    if (get32(p + 20) > h.headerSize - 20u)
        return resFailure("a configuration runs past its header", base + 20);
    if (t.id == 0) return resFailure("a type chunk has type id 0", base + 8);
    if (t.flags & ~(ArscType::kSparse | ArscType::kOffset16))
        return resFailure("a type chunk has unknown flags", base + 9);
    if ((t.flags & ArscType::kSparse) && (t.flags & ArscType::kOffset16))
        return resFailure("a type chunk has unknown flags", base + 9);
    const std::size_t width = (t.flags & ArscType::kOffset16) ? 2 : 4;
    if (count > (h.size - h.headerSize) / width)
        return resFailure("a type chunk counts more entries than it holds", base + 12);
    const std::size_t indexEnd = h.headerSize + width * count;
    const std::size_t expected = (indexEnd + 3) & ~std::size_t(3);
    if (entriesStart != expected || expected > h.size)
        return resFailure("a type chunk's entries start at an unusual place", base + 16);
    for (std::size_t i = indexEnd; i < expected; ++i)
        if (p[i] != 0)
            return resFailure("a type chunk's entries start at an unusual place", base + i);

    struct Index {
        std::uint32_t id, offset;
        std::size_t field; // where the index says so, for messages
    };
    std::vector<Index> index;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t field = h.headerSize + width * i;
        const std::uint8_t *q = p + field;
        if (t.flags & ArscType::kSparse) {
            const std::uint32_t id = get16(q);
            if (!index.empty() && id <= index.back().id)
                return resFailure("a sparse type chunk is out of order", base + field);
            index.push_back({id, 4u * get16(q + 2), field});
        } else if (t.flags & ArscType::kOffset16) {
            if (get16(q) != kNoEntry16) index.push_back({i, 4u * get16(q), field});
        } else if (get32(q) != kNoEntry32) {
            index.push_back({i, get32(q), field});
        }
    }
    const std::size_t slotCount =
        (t.flags & ArscType::kSparse) ? (index.empty() ? 0 : index.back().id + 1) : count;
    t.slots.assign(slotCount, -1);

    // The entries lie one after the other from the start of the area to
    // its end; an index may share an entry with another one.
    std::vector<std::pair<std::uint32_t, std::size_t>> offsets; // offset, field
    for (const auto &i : index)
        offsets.emplace_back(i.offset, i.field);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end(),
                              [](const auto &a, const auto &b) { return a.first == b.first; }),
                  offsets.end());
    const std::uint8_t *area = p + entriesStart;
    const std::size_t avail = h.size - entriesStart;
    std::map<std::uint32_t, std::int32_t> entryAt;
    std::size_t next = 0;
    for (const auto &[off, field] : offsets) {
        if (off != next)
            return resFailure("a type chunk's entries are not contiguous", base + field);
        ArscEntry e;
        std::size_t size = 0;
        if (ResResult r = readEntry(area, avail, off, base + entriesStart, e, size); !r) return r;
        entryAt[off] = static_cast<std::int32_t>(t.entries.size());
        t.entries.push_back(std::move(e));
        next = off + size;
    }
    if (next != avail)
        return resFailure("a type chunk has bytes past its entries", base + entriesStart + next);
    for (const auto &i : index)
        t.slots[i.id] = entryAt[i.offset];
    return {};
}

void writeType(Bytes &out, const ArscType &t) {
    const std::size_t start = out.size();
    std::vector<std::uint32_t> offsets;
    std::size_t total = 0;
    for (const auto &e : t.entries) {
        offsets.push_back(static_cast<std::uint32_t>(total));
        total += entrySize(e);
    }
    std::uint8_t flags = t.flags;
    // Offsets the compact indices cannot hold send the type back to the
    // plain form, which every version of the framework reads.
    const bool small = total / 4 < kNoEntry16;
    if (!small) flags &= static_cast<std::uint8_t>(~(ArscType::kOffset16 | ArscType::kSparse));
    std::uint32_t count = 0;
    if (flags & ArscType::kSparse) {
        for (std::int32_t s : t.slots)
            count += s >= 0;
    } else {
        count = static_cast<std::uint32_t>(t.slots.size());
    }
    const std::uint16_t headerSize = static_cast<std::uint16_t>(20 + t.config.size());
    put16(out, kTypeChunk);
    put16(out, headerSize);
    put32(out, 0);
    put8(out, t.id);
    put8(out, flags);
    put16(out, t.reserved);
    put32(out, count);
    put32(out, 0);
    out.insert(out.end(), t.config.begin(), t.config.end());
    for (std::size_t i = 0; i < t.slots.size(); ++i) {
        const std::int32_t s = t.slots[i];
        if (flags & ArscType::kSparse) {
            if (s < 0) continue;
            put16(out, static_cast<std::uint16_t>(i));
            put16(out, static_cast<std::uint16_t>(offsets[s] / 4));
        } else if (flags & ArscType::kOffset16) {
            put16(out, s < 0 ? kNoEntry16 : static_cast<std::uint16_t>(offsets[s] / 4));
        } else {
            put32(out, s < 0 ? kNoEntry32 : offsets[s]);
        }
    }
    while ((out.size() - start) % 4)
        out.push_back(0);
    set32(out, start + 16, static_cast<std::uint32_t>(out.size() - start));
    for (const auto &e : t.entries)
        writeEntry(out, e);
    set32(out, start + 4, static_cast<std::uint32_t>(out.size() - start));
}

ResResult readSpec(const std::uint8_t *p, const ChunkHeader &h, std::size_t base, ArscTypeSpec &s) {
    if (h.headerSize != 16)
        return resFailure("a type spec chunk has an unknown header size", base + 2);
    s.id = p[8];
    s.res0 = p[9];
    s.res1 = get16(p + 10);
    const std::uint32_t count = get32(p + 12);
    if (s.id == 0) return resFailure("a type spec chunk has type id 0", base + 8);
    if (count > (h.size - 16) / 4 || h.size != 16 + 4 * count)
        return resFailure("a type spec chunk's size does not match its entries", base + 12);
    for (std::uint32_t i = 0; i < count; ++i)
        s.flags.push_back(get32(p + 16 + 4 * i));
    return {};
}

void writeSpec(Bytes &out, const ArscTypeSpec &s) {
    put16(out, kTypeSpecChunk);
    put16(out, 16);
    put32(out, static_cast<std::uint32_t>(16 + 4 * s.flags.size()));
    put8(out, s.id);
    put8(out, s.res0);
    put16(out, s.res1);
    put32(out, static_cast<std::uint32_t>(s.flags.size()));
    for (std::uint32_t f : s.flags)
        put32(out, f);
}

ResResult checkReferences(const ArscPackage &pkg, std::size_t globalStrings, std::size_t base) {
    auto badValue = [&](const ResValue &v) {
        return v.type == kTypeString && v.data >= globalStrings;
    };
    for (const auto &c : pkg.chunks) {
        if (c.kind != ArscChunk::Kind::Type) continue;
        if (c.type.id < 1 + pkg.typeIdOffset ||
            c.type.id - 1 - pkg.typeIdOffset >= pkg.typeStrings.size())
            return resFailure("a type chunk names a type the package lacks", base);
        for (const auto &e : c.type.entries) {
            if (e.key >= pkg.keyStrings.size())
                return resFailure("an entry names a key outside the key strings", base);
            if (badValue(e.value))
                return resFailure("a value names a string outside the pool", base);
            for (const auto &m : e.map)
                if (badValue(m.second))
                    return resFailure("a value names a string outside the pool", base);
        }
    }
    return {};
}

ResResult readPackage(const std::uint8_t *p, const ChunkHeader &h, std::size_t base,
                      ArscPackage &pkg) {
    if (h.headerSize < kPackageFieldsEnd ||
        (h.headerSize > kPackageFieldsEnd && h.headerSize < kPackageHeaderFull))
        return resFailure("a package header has an unknown size", base + 2);
    pkg.headerSize = h.headerSize;
    pkg.id = get32(p + 8);
    pkg.name.assign(p + 12, p + 268);
    const std::uint32_t typeStrings = get32(p + 268), keyStrings = get32(p + 276);
    pkg.lastPublicType = get32(p + 272);
    pkg.lastPublicKey = get32(p + 280);
    if (h.headerSize >= kPackageHeaderFull) {
        pkg.typeIdOffset = get32(p + 284);
        pkg.headerExtra.assign(p + kPackageHeaderFull, p + h.headerSize);
    }
    if (typeStrings != h.headerSize)
        return resFailure("the type names do not follow the package header", base + 268);
    ChunkHeader c;
    if (ResResult r = readChunkHeader(p, h.size, typeStrings, base, c); !r) return r;
    if (ResResult r =
            StringPool::read(p + typeStrings, c.size, base + typeStrings, pkg.typeStrings);
        !r)
        return r;
    if (keyStrings != typeStrings + c.size)
        return resFailure("the key names do not follow the type names", base + 276);
    if (ResResult r = readChunkHeader(p, h.size, keyStrings, base, c); !r) return r;
    if (ResResult r = StringPool::read(p + keyStrings, c.size, base + keyStrings, pkg.keyStrings);
        !r)
        return r;
    std::size_t pos = keyStrings + c.size;
    while (pos < h.size) {
        if (ResResult r = readChunkHeader(p, h.size, pos, base, c); !r) return r;
        ArscChunk chunk;
        if (c.type == kTypeSpecChunk) {
            chunk.kind = ArscChunk::Kind::Spec;
            if (ResResult r = readSpec(p + pos, c, base + pos, chunk.spec); !r) return r;
        } else if (c.type == kTypeChunk) {
            chunk.kind = ArscChunk::Kind::Type;
            if (ResResult r = readType(p + pos, c, base + pos, chunk.type); !r) return r;
        } else if (isKeptChunk(c.type)) {
            chunk.raw.assign(p + pos, p + pos + c.size);
        } else {
            return resFailure("a package holds a chunk of unknown type", base + pos);
        }
        pkg.chunks.push_back(std::move(chunk));
        pos += c.size;
    }
    return {};
}

void writePackage(Bytes &out, const ArscPackage &pkg) {
    const std::size_t start = out.size();
    put16(out, kPackageChunk);
    put16(out, pkg.headerSize);
    put32(out, 0);
    put32(out, pkg.id);
    out.insert(out.end(), pkg.name.begin(), pkg.name.end());
    put32(out, pkg.headerSize); // type names right after the header
    put32(out, pkg.lastPublicType);
    put32(out, 0); // key names, below
    put32(out, pkg.lastPublicKey);
    if (pkg.headerSize >= kPackageHeaderFull) {
        put32(out, pkg.typeIdOffset);
        out.insert(out.end(), pkg.headerExtra.begin(), pkg.headerExtra.end());
    }
    pkg.typeStrings.write(out);
    set32(out, start + 276, static_cast<std::uint32_t>(out.size() - start));
    pkg.keyStrings.write(out);
    for (const auto &c : pkg.chunks) {
        if (c.kind == ArscChunk::Kind::Spec) writeSpec(out, c.spec);
        else if (c.kind == ArscChunk::Kind::Type) writeType(out, c.type);
        else out.insert(out.end(), c.raw.begin(), c.raw.end());
    }
    set32(out, start + 4, static_cast<std::uint32_t>(out.size() - start));
}

} // namespace

//--- ArscType ------------------------------------------------------------------

const ArscEntry *ArscType::entry(std::uint32_t entryId) const {
    if (entryId >= slots.size() || slots[entryId] < 0) return nullptr;
    return &entries[static_cast<std::size_t>(slots[entryId])];
}

bool ArscType::isDefaultConfig() const {
    for (std::size_t i = 4; i < config.size(); ++i)
        if (config[i] != 0) return false;
    return true;
}

//--- ArscPackage ---------------------------------------------------------------

std::string ArscPackage::packageName() const {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
        char16_t u = static_cast<char16_t>(get16(name.data() + i));
        if (u == 0) break;
        units.push_back(u);
    }
    return utf16ToUtf8(units);
}

void ArscPackage::setPackageName(const std::string &newName) {
    std::u16string units = utf8ToUtf16(newName);
    if (units.size() > 127) units.resize(127);
    name.assign(256, 0);
    for (std::size_t i = 0; i < units.size(); ++i)
        set16(name, 2 * i, static_cast<std::uint16_t>(units[i]));
}

std::uint8_t ArscPackage::typeId(const std::string &typeName) const {
    long i = typeStrings.find(typeName);
    if (i < 0 || i + 1 + typeIdOffset > 0xff) return 0;
    return static_cast<std::uint8_t>(i + 1 + typeIdOffset);
}

std::string ArscPackage::typeName(std::uint8_t id) const {
    if (id < 1 + typeIdOffset) return {};
    return typeStrings.at(id - 1 - typeIdOffset);
}

ArscTypeSpec *ArscPackage::spec(std::uint8_t id) {
    for (auto &c : chunks)
        if (c.kind == ArscChunk::Kind::Spec && c.spec.id == id) return &c.spec;
    return nullptr;
}

const ArscTypeSpec *ArscPackage::spec(std::uint8_t id) const {
    return const_cast<ArscPackage *>(this)->spec(id);
}

std::vector<ArscType *> ArscPackage::types(std::uint8_t id) {
    std::vector<ArscType *> out;
    for (auto &c : chunks)
        if (c.kind == ArscChunk::Kind::Type && c.type.id == id) out.push_back(&c.type);
    return out;
}

std::vector<const ArscType *> ArscPackage::types(std::uint8_t id) const {
    std::vector<const ArscType *> out;
    for (const auto &c : chunks)
        if (c.kind == ArscChunk::Kind::Type && c.type.id == id) out.push_back(&c.type);
    return out;
}

bool ArscPackage::findEntry(std::uint8_t id, const std::string &entry,
                            std::uint32_t &entryId) const {
    for (const ArscType *t : types(id))
        for (std::size_t i = 0; i < t->slots.size(); ++i)
            if (t->slots[i] >= 0 && keyStrings.at(t->entries[t->slots[i]].key) == entry) {
                entryId = static_cast<std::uint32_t>(i);
                return true;
            }
    return false;
}

std::string ArscPackage::entryName(std::uint8_t id, std::uint32_t entryId) const {
    for (const ArscType *t : types(id))
        if (const ArscEntry *e = t->entry(entryId)) return keyStrings.at(e->key);
    return {};
}

//--- ArscTable -----------------------------------------------------------------

ResResult ArscTable::read(const std::uint8_t *data, std::size_t size, ArscTable &out) {
    out = ArscTable();
    ChunkHeader h;
    if (ResResult r = readChunkHeader(data, size, 0, 0, h); !r) return r;
    if (h.type != kTableChunk) return resFailure("not a resource table", 0);
    if (h.headerSize < 12) return resFailure("the table header is too short", 2);
    if (h.size != size) return resFailure("the table chunk does not fill the file", 4);
    out.headerSize_ = h.headerSize;
    out.headerExtra_.assign(data + 12, data + h.headerSize);
    const std::uint32_t packageCount = get32(data + 8);
    std::size_t pos = h.headerSize;
    ChunkHeader c;
    if (ResResult r = readChunkHeader(data, size, pos, 0, c); !r) return r;
    if (c.type != kStringPoolChunk) return resFailure("the table's string pool is missing", pos);
    if (ResResult r = StringPool::read(data + pos, c.size, pos, out.strings_); !r) return r;
    pos += c.size;
    while (pos < size) {
        if (ResResult r = readChunkHeader(data, size, pos, 0, c); !r) return r;
        if (c.type != kPackageChunk)
            return resFailure("the table holds a chunk of unknown type", pos);
        ArscPackage pkg;
        if (ResResult r = readPackage(data + pos, c, pos, pkg); !r) return r;
        if (ResResult r = checkReferences(pkg, out.strings_.size(), pos); !r) return r;
        out.packages_.push_back(std::move(pkg));
        pos += c.size;
    }
    if (out.packages_.size() != packageCount)
        return resFailure("the table counts another number of packages", 8);
    return {};
}

Bytes ArscTable::write() const {
    Bytes out;
    put16(out, kTableChunk);
    put16(out, headerSize_);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(packages_.size()));
    out.insert(out.end(), headerExtra_.begin(), headerExtra_.end());
    strings_.write(out);
    for (const auto &p : packages_)
        writePackage(out, p);
    set32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

bool ArscTable::referenceName(std::uint32_t resId, std::string &out) const {
    for (const auto &p : packages_) {
        if (p.id != (resId >> 24)) continue;
        const auto type = static_cast<std::uint8_t>((resId >> 16) & 0xff);
        const std::string t = p.typeName(type), n = p.entryName(type, resId & 0xffff);
        if (t.empty() || n.empty()) return false;
        out = t + "/" + n;
        return true;
    }
    return false;
}

bool ArscTable::poolString(const std::string &text, std::uint32_t &index, std::string &error) {
    if (!strings_.append(text, index)) {
        error = "the text is too long for the resource table";
        return false;
    }
    strings_.clearSorted();
    return true;
}

bool ArscTable::ensureEntry(const std::string &type, const std::string &name,
                            std::uint32_t &entryId, std::string &error) {
    ArscPackage *pkg = app();
    const std::uint8_t id = pkg ? pkg->typeId(type) : 0;
    ArscTypeSpec *spec = id ? pkg->spec(id) : nullptr;
    if (!spec) {
        error = "the base APK has no resources of type " + type;
        return false;
    }
    if (pkg->findEntry(id, name, entryId)) return true;
    ArscType *defaults = nullptr;
    for (ArscType *t : pkg->types(id))
        if (t->isDefaultConfig() && !defaults) defaults = t;
    if (!defaults) {
        error = "the base APK has no default " + type + " values";
        return false;
    }
    // The new id follows every id the type has: a type chunk may index more
    // ids than its spec counts, and those stay theirs.
    std::size_t next = spec->flags.size();
    for (const ArscType *t : pkg->types(id))
        next = std::max(next, t->slots.size());
    if (next >= 0xffff) {
        error = "the base APK has too many resources of type " + type;
        return false;
    }
    // A new name, not public (as a value the base did not declare).
    ArscEntry e;
    long key = pkg->keyStrings.find(name);
    if (key >= 0) {
        e.key = static_cast<std::uint32_t>(key);
    } else if (!pkg->keyStrings.append(name, e.key)) {
        error = "the name " + name + " is too long";
        return false;
    } else {
        pkg->keyStrings.clearSorted();
    }
    entryId = static_cast<std::uint32_t>(next);
    spec->flags.resize(next + 1, 0);
    for (ArscType *t : pkg->types(id))
        if (!(t->flags & ArscType::kSparse) && t->slots.size() <= entryId)
            t->slots.resize(entryId + 1, -1);
    if (defaults->slots.size() <= entryId) defaults->slots.resize(entryId + 1, -1);
    defaults->slots[entryId] = static_cast<std::int32_t>(defaults->entries.size());
    defaults->entries.push_back(e);
    return true;
}

bool ArscTable::entriesForEdit(const std::string &type, std::uint32_t entryId,
                              std::vector<ArscEntry *> &out, std::string &error) {
    ArscPackage *pkg = app();
    const std::uint8_t id = pkg ? pkg->typeId(type) : 0;
    ArscType *defaults = nullptr;
    const ArscEntry *any = nullptr;
    if (id)
        for (ArscType *t : pkg->types(id)) {
            if (t->isDefaultConfig() && !defaults) defaults = t;
            if (!any) any = t->entry(entryId);
        }
    if (!defaults || !any) {
        error = "the base APK has no default value for this " + type;
        return false;
    }
    out.clear();
    for (ArscType *t : pkg->types(id)) {
        const bool isDefault = t == defaults;
        if (!isDefault && !t->entry(entryId)) continue;
        if (t->slots.size() <= entryId) t->slots.resize(entryId + 1, -1);
        std::int32_t &slot = t->slots[entryId];
        const auto shared = std::count(t->slots.begin(), t->slots.end(), slot);
        if (slot < 0 || shared > 1) {
            // The configuration lacks the value, or shares it with another
            // resource: it gets an entry of its own.
            ArscEntry copy = slot < 0 ? *any : t->entries[static_cast<std::size_t>(slot)];
            slot = static_cast<std::int32_t>(t->entries.size());
            t->entries.push_back(std::move(copy));
        }
        // Each type chunk has its own entries: a later push elsewhere leaves
        // this pointer alone.
        ArscEntry *e = &t->entries[static_cast<std::size_t>(slot)];
        if (isDefault) out.insert(out.begin(), e);
        else out.push_back(e);
    }
    return true;
}

bool ArscTable::setValue(const std::string &type, std::uint32_t entryId, const ResValue &value,
                         std::string &error) {
    std::vector<ArscEntry *> entries;
    if (!entriesForEdit(type, entryId, entries, error)) return false;
    for (ArscEntry *e : entries)
        if (e->complex()) {
            error = "the " + type + " holds several values";
            return false;
        }
    for (ArscEntry *e : entries) {
        if (e->compact() && value.type == kTypeNull)
            e->flags &= static_cast<std::uint16_t>(~kEntryCompact);
        e->value = value;
    }
    return true;
}

bool ArscTable::setString(const std::string &type, std::uint32_t entryId, const std::string &text,
                          std::string &error) {
    ResValue v;
    v.type = kTypeString;
    return poolString(text, v.data, error) && setValue(type, entryId, v, error);
}

bool ArscTable::setArray(const std::string &type, std::uint32_t entryId,
                         const std::vector<ResValue> &items, std::string &error) {
    std::vector<ArscEntry *> entries;
    if (!entriesForEdit(type, entryId, entries, error)) return false;
    for (ArscEntry *e : entries)
        if (!e->complex() && (e->value.type != kTypeNull || e->compact())) {
            error = "the " + type + " holds a single value";
            return false;
        }
    for (ArscEntry *e : entries) {
        if (!e->complex()) {
            e->flags |= kEntryComplex;
            e->value = ResValue();
        }
        e->map.clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            e->map.emplace_back(arrayItem(static_cast<std::uint32_t>(i)), items[i]);
    }
    return true;
}

void ArscTable::removeValue(ArscType &type, std::uint32_t entryId) {
    if (entryId >= type.slots.size() || type.slots[entryId] < 0) return;
    const std::int32_t gone = type.slots[entryId];
    type.slots[entryId] = -1;
    // An entry another resource shares stays; otherwise it goes, and the
    // slots after it move down.
    if (std::count(type.slots.begin(), type.slots.end(), gone) > 0) return;
    type.entries.erase(type.entries.begin() + gone);
    for (std::int32_t &s : type.slots)
        if (s > gone) --s;
}

void ArscTable::dropEmptyConfigurations() {
    ArscPackage *pkg = app();
    if (!pkg) return;
    // The chunk stays in its place as nothing to write, so that pointers to
    // the other type chunks stay good.
    for (ArscChunk &c : pkg->chunks)
        if (c.kind == ArscChunk::Kind::Type &&
            std::all_of(c.type.slots.begin(), c.type.slots.end(),
                        [](std::int32_t s) { return s < 0; })) {
            c.kind = ArscChunk::Kind::Other;
            c.type = ArscType();
            c.raw.clear();
        }
}

bool ArscTable::setFilePath(ArscType &type, std::uint32_t entryId, const std::string &path,
                            std::string &error) {
    if (entryId >= type.slots.size() || type.slots[entryId] < 0) {
        error = "the resource has no file in this configuration";
        return false;
    }
    std::int32_t &slot = type.slots[entryId];
    if (type.entries[static_cast<std::size_t>(slot)].complex()) {
        error = "the resource is not a file";
        return false;
    }
    if (std::count(type.slots.begin(), type.slots.end(), slot) > 1) {
        ArscEntry copy = type.entries[static_cast<std::size_t>(slot)];
        slot = static_cast<std::int32_t>(type.entries.size());
        type.entries.push_back(std::move(copy));
    }
    ResValue v;
    v.type = kTypeString;
    if (!poolString(path, v.data, error)) return false;
    type.entries[static_cast<std::size_t>(slot)].value = v;
    return true;
}

} // namespace apkweld
