// TEST-ONLY STAND-IN. The shipped program is the Windows build, which uses
// the system's data protection; this native version exists so that the
// native tests can run the project file code. It protects nothing: it is a
// reversible transform (an XOR) with a recognisable frame.
//
// Its output has the size of the system's protected form on current Windows
// (AES-256 and SHA-512: 214 bytes around the secret padded to 16 bytes), so
// the tests see the same room problems the real thing meets.
#include "platform/data_protection.h"

#include <cstdint>

namespace tansy {
namespace {

constexpr std::string_view kMagic = "TEST-ONLY-NOT-PROTECTED";
constexpr size_t kFrameSize = 214;
constexpr unsigned char kMask = 0x5A;

size_t paddedSize(size_t n) {
    return (n / 16 + 1) * 16;
}

} // namespace

std::optional<std::string> protectForCurrentUser(std::string_view secret) {
    std::string blob(kMagic);
    const uint32_t n = static_cast<uint32_t>(secret.size());
    for (int i = 0; i < 4; ++i)
        blob += static_cast<char>((n >> (8 * i)) & 0xFF);
    for (char c : secret)
        blob += static_cast<char>(static_cast<unsigned char>(c) ^ kMask);
    const size_t total = kFrameSize + paddedSize(secret.size());
    blob.resize(total, '#');
    return blob;
}

std::optional<std::string> unprotectForCurrentUser(std::string_view blob) {
    const size_t header = kMagic.size() + 4;
    if (blob.size() < header || blob.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<unsigned char>(blob[kMagic.size() + i])) << (8 * i);
    if (blob.size() != kFrameSize + paddedSize(n)) return std::nullopt;
    std::string secret;
    for (size_t i = 0; i < n; ++i)
        secret += static_cast<char>(static_cast<unsigned char>(blob[header + i]) ^ kMask);
    for (size_t i = header + n; i < blob.size(); ++i)
        if (blob[i] != '#') return std::nullopt;
    return secret;
}

} // namespace tansy
