/*
 * Packs the keystore password, protected for the current user, into the fixed 260-byte field, and
 * unpacks it. protectedPasswordField writes a mark byte, a two-byte size and the protected blob.
 * passwordFromField checks for the mark, reads the size back and unprotects the blob; without the
 * mark it takes the bytes as clear text.
 */
#include "project/password_field.h"

#include "platform/data_protection.h"

namespace tansy {
namespace {

constexpr uint8_t kProtectedMark = 0x01;
constexpr size_t kHeaderSize = 3;
// 260 - 3 = 257 bytes of room for the blob after the mark and the size.
constexpr size_t kMaxProtectedSize = kPasswordFieldSize - kHeaderSize;

} // namespace

PasswordField protectedPasswordField(std::string_view password) {
    PasswordField field{};
    if (password.empty()) return field;
    const std::optional<std::string> blob = protectForCurrentUser(password);
    if (!blob || blob->empty() || blob->size() > kMaxProtectedSize) return field;
    field[0] = kProtectedMark;
    // Low byte first: a 250-byte blob gives 0xFA, 0x00.
    field[1] = static_cast<uint8_t>(blob->size() & 0xFF);
    field[2] = static_cast<uint8_t>(blob->size() >> 8);
    for (size_t i = 0; i < blob->size(); ++i)
        field[kHeaderSize + i] = static_cast<uint8_t>((*blob)[i]);
    return field;
}

std::string passwordFromField(const PasswordField& field) {
    if (field[0] == kProtectedMark) {
        const size_t n = field[1] | static_cast<size_t>(field[2]) << 8;
        // A size of zero or over 257 cannot come from protectedPasswordField and gives an empty
        // password.
        if (n == 0 || n > kMaxProtectedSize) return {};
        const std::string_view blob(reinterpret_cast<const char*>(field.data()) + kHeaderSize, n);
        std::optional<std::string> password = unprotectForCurrentUser(blob);
        return password ? *password : std::string();
    }
    size_t n = 0;
    while (n < field.size() && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(field.data()), n);
}

} // namespace tansy
