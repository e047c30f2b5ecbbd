// The MD5 digest of RFC 1321, as 32 upper-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

std::string md5Hex(std::string_view bytes);

// Digest of a file's whole content; empty text when the file cannot be read.
std::string md5HexOfFile(const std::string& path);

} // namespace tansy
