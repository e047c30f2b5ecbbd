// The fields of a resource configuration (ResTable_config) by offset, and a
// bounded view of one, for the readers that name its qualifiers.
#pragma once

#include "res/res_chunk.h"

#include <algorithm>
#include <cstddef>

namespace apkweld {
namespace res {

// ResTable_config fields, by offset from its start (its size field).
enum ConfigField : std::size_t {
    kMcc = 4,
    kMnc = 6,
    kLanguage = 8,
    kCountry = 10,
    kOrientation = 12,
    kTouchscreen = 13,
    kDensity = 14,
    kKeyboard = 16,
    kNavigation = 17,
    kInputFlags = 18,
    kInputPad = 19,
    kScreenWidth = 20,
    kScreenHeight = 22,
    kSdkVersion = 24,
    kMinorVersion = 26,
    kScreenLayout = 28,
    kUiMode = 29,
    kSmallestWidthDp = 30,
    kWidthDp = 32,
    kHeightDp = 34,
    kLocaleScript = 36,
    kLocaleVariant = 40,
    kScreenLayout2 = 48,
    kColorMode = 49,
    kScreenConfigPad = 50,
    kScriptWasComputed = 52,
    kNumberingSystem = 53,
    kKnownEnd = 61
};

class ConfigView {
  public:
    explicit ConfigView(const Bytes &c)
        : c_(c), size_(c.size() >= 4 ? std::min<std::size_t>(get32(c.data()), c.size()) : 0) {}
    unsigned u8(std::size_t at) const { return at < size_ ? c_[at] : 0; }
    unsigned u16(std::size_t at) const { return at + 2 <= size_ ? get16(c_.data() + at) : 0; }
    bool zero(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to && i < size_; ++i)
            if (c_[i]) return false;
        return true;
    }
    std::size_t size() const { return size_; }

  private:
    const Bytes &c_;
    std::size_t size_;
};

} // namespace res
} // namespace apkweld
