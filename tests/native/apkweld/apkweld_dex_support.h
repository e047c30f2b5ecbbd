// Support of the DEX tests: the two fixture files, and byte patching of
// DEX files (with the checksum made right again, so the reader looks past it).
#pragma once

#include "apkweld_e2e_support.h"
#include "dex/dex.h"
#include "dex/dex_model.h"

#include <fstream>
#include <iterator>

namespace apkweld_dex {

namespace fs = std::filesystem;
using apkweld::Bytes;

inline fs::path richDex() { return fs::path(TANSY_BINARY_DIR) / "tests/dex/rich.dex"; }

inline Bytes load(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void save(const fs::path &p, const Bytes &b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The test base APK's classes.dex, extracted into dir.
inline Bytes baseDex(const fs::path &dir) {
    int rc = -1;
    std::string out = apkweld_e2e::tool(
        "unzip", {"-o", "-q", apkweld_e2e::baseApk().string(), "classes.dex", "-d", dir.string()},
        &rc);
    EXPECT_EQ(rc, 0) << out;
    return load(dir / "classes.dex");
}

inline std::uint32_t get32(const Bytes &b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

inline void put32(Bytes &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void fixChecksum(Bytes &b) {
    put32(b, 8, apkweld::dex::adler32(b.data() + 12, b.size() - 12));
}

// The offset of the map entry of a section (0 when the map has none), and
// of the section itself.
inline std::size_t mapEntry(const Bytes &b, apkweld::dex::Section s) {
    const std::uint32_t map = get32(b, 52);
    for (std::uint32_t i = 0; i < get32(b, map); ++i) {
        const std::size_t e = map + 4 + 12 * i;
        if ((b[e] | b[e + 1] << 8) == static_cast<int>(s)) return e;
    }
    return 0;
}
inline std::size_t sectionOffset(const Bytes &b, apkweld::dex::Section s) {
    return get32(b, mapEntry(b, s) + 8);
}

} // namespace apkweld_dex
