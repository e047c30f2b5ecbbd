// The keystore password as the project file holds it: protected for the
// current user by the system's data protection, never in the clear.
//
// Layout of the 260-byte field in the file:
//   byte 0        0x01, a byte no typed password starts with
//   bytes 1-2     N, the size of the protected form (16-bit little-endian)
//   bytes 3..N+2  the protected form, raw bytes
//   the rest      zero
// An empty password is written as 260 zero bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tansy {

inline constexpr size_t kPasswordFieldSize = 260;
using PasswordField = std::array<uint8_t, kPasswordFieldSize>;

// The longest password whose protected form is sure to fit the field: the
// system's form on current Windows takes 214 bytes plus the password padded
// to 16 bytes, and 3 + 214 + 32 <= 260 holds for up to 31 characters. The
// certificate dialog accepts no longer password.
inline constexpr size_t kMaxKeystorePasswordLength = 31;

// The field the file gets for password. When the system refuses to protect
// it, or its protected form does not fit (a longer password kept from an
// older file), the field is left empty: the password is never written in
// the clear, and the user has to enter it again.
PasswordField protectedPasswordField(std::string_view password);

// The password a field read from a file holds. A field that is not in the
// protected layout is a password written in the clear by an older version
// and is taken as it is (up to its first NUL); a protected field that this
// user cannot open gives an empty password.
std::string passwordFromField(const PasswordField& field);

} // namespace tansy
