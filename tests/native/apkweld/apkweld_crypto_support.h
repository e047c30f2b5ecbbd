// Support of the tests of apkweld's cryptography, DER, certificates and
// keystores: a temporary folder, hex, and the host's openssl and keytool,
// which make the keys and keystores the tests read and check what we write.
#pragma once

#include "crypto/crypto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace apkweld_crypto_test {

namespace fs = std::filesystem;
using apkweld::Bytes;

std::string hex(const Bytes &b);
Bytes unhex(const std::string &h);
inline Bytes bytesOf(const std::string &s) { return Bytes(s.begin(), s.end()); }

Bytes readBytes(const fs::path &p);
void writeBytes(const fs::path &p, const Bytes &b);

// A fresh folder, removed with its content at the end of the scope.
struct TempFolder {
    fs::path path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    fs::path operator/(const std::string &name) const { return path / name; }
};

struct ToolResult {
    int exitCode = -1;
    std::string output;
};
// Runs a host tool (openssl, keytool); fails the test when it
// cannot start. `check`: also fail the test on a non-zero exit.
ToolResult runTool(const std::string &program, const std::vector<std::string> &args,
                   bool check = true);

} // namespace apkweld_crypto_test
