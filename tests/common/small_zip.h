// Makes small ZIP archives for the tests of code that reads downloaded ones:
// stored or deflated members, written the way ordinary zip programs write
// them (local header, data, central directory, end record).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tansy::testing {

struct ZipFile {
    std::string name;
    std::string content;
    bool deflate = true;
};

inline void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

inline std::string rawDeflate(const std::string& content) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(content.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string makeZip(const std::vector<ZipFile>& files) {
    std::string body, directory;
    for (const ZipFile& f : files) {
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(f.content.data()),
                                        static_cast<uInt>(f.content.size())));
        const std::string data = f.deflate ? rawDeflate(f.content) : f.content;
        const uint32_t at = static_cast<uint32_t>(body.size());
        auto common = [&](std::string& out) {
            putLe(out, 20, 2);                // version needed
            putLe(out, 0, 2);                 // flags
            putLe(out, f.deflate ? 8 : 0, 2); // method
            putLe(out, 0, 4);                 // time and date
            putLe(out, crc, 4);
            putLe(out, static_cast<uint32_t>(data.size()), 4);
            putLe(out, static_cast<uint32_t>(f.content.size()), 4);
            putLe(out, static_cast<uint32_t>(f.name.size()), 2);
            putLe(out, 0, 2); // extra
        };
        putLe(body, 0x04034b50, 4);
        common(body);
        body += f.name + data;
        putLe(directory, 0x02014b50, 4);
        putLe(directory, 20, 2); // made by
        common(directory);
        putLe(directory, 0, 2); // comment
        putLe(directory, 0, 2); // disk
        putLe(directory, 0, 2); // internal attributes
        putLe(directory, 0, 4); // external attributes
        putLe(directory, at, 4);
        directory += f.name;
    }
    std::string archive = body + directory;
    putLe(archive, 0x06054b50, 4);
    putLe(archive, 0, 4);
    putLe(archive, static_cast<uint32_t>(files.size()), 2);
    putLe(archive, static_cast<uint32_t>(files.size()), 2);
    putLe(archive, static_cast<uint32_t>(directory.size()), 4);
    putLe(archive, static_cast<uint32_t>(body.size()), 4);
    putLe(archive, 0, 2);
    return archive;
}

// An archive laid out like Google's platform-tools for Windows, with the
// files the program takes and one it leaves.
inline std::string platformToolsZip(bool withAdb = true) {
    std::vector<ZipFile> files = {
        {"platform-tools/AdbWinApi.dll", std::string(3000, 'W') + "api", true},
        {"platform-tools/AdbWinUsbApi.dll", "usb api bytes", false},
        {"platform-tools/NOTICE.txt", "NOTICE: the platform-tools terms.\n", true},
        {"platform-tools/fastboot.exe", "not taken", true},
    };
    if (withAdb)
        files.insert(files.begin(), {"platform-tools/adb.exe", std::string(5000, 'A'), true});
    return makeZip(files);
}

} // namespace tansy::testing
