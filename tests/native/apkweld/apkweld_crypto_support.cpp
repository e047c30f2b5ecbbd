#include "apkweld_crypto_support.h"

#include "base/process.h"

#include <fstream>
#include <iterator>

#include <stdlib.h>

namespace apkweld_crypto_test {

std::string hex(const Bytes &b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t c : b) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

Bytes unhex(const std::string &h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes readBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path &p, const Bytes &b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "apkweld_keys_XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
    EXPECT_FALSE(path.empty()) << "no temporary folder";
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

ToolResult runTool(const std::string &program, const std::vector<std::string> &args, bool check) {
    apkweld::ProcessResult r = apkweld::runProcess({program, args}, {}, {});
    EXPECT_TRUE(r.started) << program << " cannot be started";
    if (check) {
        std::string line = program;
        for (const auto &a : args) line += " " + a;
        EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.output;
    }
    return {r.exitCode, r.output};
}

} // namespace apkweld_crypto_test
