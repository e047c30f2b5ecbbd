// The SHA-256 digest of FIPS 180-4, as 64 lower-case hexadecimal digits: the
// form in which download pages publish the checksums of their archives.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

std::string sha256Hex(std::string_view bytes);

// Whether text is a SHA-256 digest in hexadecimal equal to digest (letter
// case ignored, so that a checksum copied in upper case also matches).
bool sameSha256(std::string_view text, std::string_view digest);

} // namespace tansy
