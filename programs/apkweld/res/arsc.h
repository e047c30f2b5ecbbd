// resources.arsc, the compiled resource table of an APK: read into a model,
// edited, written back.
//
// The model keeps what the file says in the form it says it (dense, 16-bit
// offset and sparse entry indices; full and compact entries; entries that
// several indices share), so that a table read and written without an edit
// gives the same bytes. One writer lays every chunk out again and works out
// every size and offset. Values that are strings point into the table's
// global pool, whose strings aapt shares between resources: an edit never
// changes a pool string, it appends one and points the edited value at it.
#pragma once

#include "res/res_chunk.h"
#include "res/string_pool.h"

#include <string>
#include <vector>

namespace apkweld {

namespace res {
inline constexpr std::uint16_t kEntryComplex = 0x0001;
inline constexpr std::uint16_t kEntryPublic = 0x0002;
inline constexpr std::uint16_t kEntryCompact = 0x0008;
inline constexpr std::uint32_t kSpecPublic = 0x40000000u;
// The name of item i of an array (Res_MAKEARRAY).
inline constexpr std::uint32_t arrayItem(std::uint32_t i) { return 0x02000000u | (i & 0xffff); }
} // namespace res

struct ArscEntry {
    std::uint16_t flags = 0;                             // complex, public, weak, compact
    std::uint32_t key = 0;                               // index into the package's key strings
    ResValue value;                                      // a simple entry's value
    std::uint32_t parent = 0;                            // a complex entry's parent (0 for none)
    std::vector<std::pair<std::uint32_t, ResValue>> map; // a complex entry's name/value pairs
    bool complex() const { return (flags & res::kEntryComplex) != 0; }
    bool compact() const { return (flags & res::kEntryCompact) != 0; }
};

// One type chunk: the values of one resource type in one configuration.
struct ArscType {
    static constexpr std::uint8_t kSparse = 0x01;
    static constexpr std::uint8_t kOffset16 = 0x02;
    std::uint8_t id = 0;
    std::uint8_t flags = 0;
    std::uint16_t reserved = 0;
    Bytes config;                    // ResTable_config as stored (size first)
    std::vector<ArscEntry> entries;  // the distinct entries, in file order
    std::vector<std::int32_t> slots; // entry id -> index into entries, -1 for none
    // The entry of an id, or null.
    const ArscEntry *entry(std::uint32_t entryId) const;
    bool isDefaultConfig() const;
};

struct ArscTypeSpec {
    std::uint8_t id = 0;
    std::uint8_t res0 = 0;
    std::uint16_t res1 = 0;
    std::vector<std::uint32_t> flags; // one per entry id
};

// A chunk of a package after its two pools, in file order.
struct ArscChunk {
    enum class Kind { Spec, Type, Other };
    Kind kind = Kind::Other;
    ArscTypeSpec spec;
    ArscType type;
    Bytes raw; // Other: the whole chunk as stored (libraries, overlayables)
};

struct ArscPackage {
    std::uint16_t headerSize = 288;
    std::uint32_t id = 0;
    Bytes name; // 128 UTF-16 units, as stored
    std::uint32_t lastPublicType = 0, lastPublicKey = 0, typeIdOffset = 0;
    Bytes headerExtra; // header bytes past the fields we know
    StringPool typeStrings, keyStrings;
    std::vector<ArscChunk> chunks;

    std::string packageName() const;
    void setPackageName(const std::string &name);
    // The id of a type named so (1-based), 0 when the package has none.
    std::uint8_t typeId(const std::string &typeName) const;
    std::string typeName(std::uint8_t typeId) const;
    ArscTypeSpec *spec(std::uint8_t typeId);
    const ArscTypeSpec *spec(std::uint8_t typeId) const;
    // The entry id of a resource by type id and name; false when absent.
    bool findEntry(std::uint8_t typeId, const std::string &name, std::uint32_t &entryId) const;
    // The name of a resource (its key string), empty when it has no value.
    std::string entryName(std::uint8_t typeId, std::uint32_t entryId) const;
    // The type chunks of a type, in file order.
    std::vector<ArscType *> types(std::uint8_t typeId);
    std::vector<const ArscType *> types(std::uint8_t typeId) const;
};

class ArscTable {
  public:
    static ResResult read(const std::uint8_t *data, std::size_t size, ArscTable &out);
    static ResResult read(const Bytes &data, ArscTable &out) {
        return read(data.data(), data.size(), out);
    }
    Bytes write() const;

    StringPool &strings() { return strings_; }
    const StringPool &strings() const { return strings_; }
    std::vector<ArscPackage> &packages() { return packages_; }
    const std::vector<ArscPackage> &packages() const { return packages_; }
    // The app's package (the first); null when the table has none.
    ArscPackage *app() { return packages_.empty() ? nullptr : &packages_.front(); }
    const ArscPackage *app() const { return packages_.empty() ? nullptr : &packages_.front(); }
    // "@type/name" for a resource id of the app, as apktool writes a
    // reference; false when the table does not know it.
    bool referenceName(std::uint32_t resId, std::string &out) const;

    // --- edits of the app's package ---
    // The entry id of a resource, added (with a new name, no value yet)
    // when the type lacks it. False when the type is missing.
    bool ensureEntry(const std::string &type, const std::string &name, std::uint32_t &entryId,
                     std::string &error);
    // Sets the value of a resource in the default configuration and in
    // every other configuration that holds one (a translation of the app's
    // name would otherwise win over the name the user gave): a simple
    // value, a string (appended to the pool), or an array's items.
    bool setValue(const std::string &type, std::uint32_t entryId, const ResValue &value,
                  std::string &error);
    bool setString(const std::string &type, std::uint32_t entryId, const std::string &text,
                   std::string &error);
    bool setArray(const std::string &type, std::uint32_t entryId,
                  const std::vector<ResValue> &items, std::string &error);
    // A string value for the pool: appended, never shared with another.
    bool poolString(const std::string &text, std::uint32_t &index, std::string &error);
    // Takes one configuration's value of a resource away: the resource has
    // none there any more (other configurations serve it).
    void removeValue(ArscType &type, std::uint32_t entryId);
    // Takes away the app's configurations left without any value (a type
    // chunk without entries is refused by the platform's reader).
    void dropEmptyConfigurations();
    // Points one configuration's value of a file resource at another path.
    bool setFilePath(ArscType &type, std::uint32_t entryId, const std::string &path,
                     std::string &error);

  private:
    // The entries a value edit changes: the default configuration's
    // first (made when it lacks one), then every other that holds a value;
    // an entry shared with another resource is split off first.
    bool entriesForEdit(const std::string &type, std::uint32_t entryId,
                        std::vector<ArscEntry *> &out, std::string &error);

    std::uint16_t headerSize_ = 12;
    Bytes headerExtra_;
    StringPool strings_;
    std::vector<ArscPackage> packages_;
};

} // namespace apkweld
