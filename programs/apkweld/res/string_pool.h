// The string pool of binary XML and resources.arsc (chunk 0x0001).
//
// The strings stay in their encoded form, in the pool's own encoding (UTF-8
// or UTF-16): a pool read and written again without an edit gives the same
// bytes, and an edit never rewrites a string in place (several resources may
// share it, and styles point into it): a new string is appended and the
// user of the pool points at it.
#pragma once

#include "res/res_chunk.h"

#include <string>
#include <vector>

namespace apkweld {

class StringPool {
  public:
    // Reads the pool chunk at data[0, size); base is its offset in the file.
    static ResResult read(const std::uint8_t *data, std::size_t size, std::size_t base,
                          StringPool &out);
    void write(Bytes &out) const;

    std::size_t size() const { return offsets_.size(); }
    std::size_t styleCount() const { return styleOffsets_.size(); }
    bool utf8() const { return (flags_ & kUtf8Flag) != 0; }
    bool sorted() const { return (flags_ & kSortedFlag) != 0; }
    // The string at index i, as UTF-8; empty when i is out of range.
    const std::string &at(std::size_t i) const;
    // The style spans of string i (a tag's name string and the first and
    // last UTF-16 unit it covers); none for an unstyled string.
    struct Span {
        std::uint32_t name, first, last;
    };
    std::vector<Span> spans(std::size_t i) const;
    // The first index holding exactly s at or after `from`; -1 when none.
    long find(const std::string &s, std::size_t from = 0) const;

    // Appends s (in the pool's encoding) and returns its index. False when
    // the string is too long for the pool's length fields.
    bool append(const std::string &s, std::uint32_t &index);
    // Inserts s at index: the strings from index on move up by one, so the
    // caller renumbers its references. Refused where a style belongs to a
    // string that would move.
    bool insert(std::size_t index, const std::string &s);
    // The appended strings break the order a sorted pool promises.
    void clearSorted() { flags_ &= ~kSortedFlag; }

  private:
    static constexpr std::uint32_t kSortedFlag = 1u << 0;
    static constexpr std::uint32_t kUtf8Flag = 1u << 8;
    bool encode(const std::string &s, Bytes &out) const;
    bool add(const std::string &s, std::uint32_t &offset);

    std::uint32_t flags_ = 0;
    Bytes headerExtra_;                       // header bytes past the 28 we know
    std::vector<std::uint32_t> offsets_;      // of each string, from the strings' start
    std::vector<std::uint32_t> styleOffsets_; // of each style, from the styles' start
    Bytes gap_;                               // between the offset arrays and the strings
    Bytes strings_;                           // the encoded strings, as stored
    bool stylesPresent_ = false;
    Bytes styles_;                  // the style spans, as stored
    bool zeroStringsStart_ = false; // an empty pool that says 0
    std::vector<std::string> decoded_;
};

} // namespace apkweld
