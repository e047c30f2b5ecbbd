// Protection of a secret for the current user, by the system's data
// protection (CryptProtectData / CryptUnprotectData on Windows): only the
// same user on the same machine can turn the protected form back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tansy {

// The protected form of secret, or nothing when the system refuses.
std::optional<std::string> protectForCurrentUser(std::string_view secret);

// The secret inside a protected form, or nothing when blob is not a protected
// form this user can open.
std::optional<std::string> unprotectForCurrentUser(std::string_view blob);

} // namespace tansy
