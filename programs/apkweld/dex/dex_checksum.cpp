// The two digests of a DEX header: the Adler-32 checksum that the runtime
// checks and the SHA-1 signature that identifies the file.
#include "crypto/crypto.h"
#include "dex/dex_model.h"

#include <zlib.h>

#include <climits>
#include <cstring>

namespace apkweld::dex {

std::uint32_t adler32(const std::uint8_t *data, std::size_t size) {
    uLong sum = ::adler32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt n = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
        sum = ::adler32(sum, data, n);
        data += n;
        size -= n;
    }
    return static_cast<std::uint32_t>(sum);
}

void sha1(const std::uint8_t *data, std::size_t size, std::uint8_t digest[20]) {
    const Bytes d = crypto::hash(crypto::Hash::Sha1, data, size);
    std::memcpy(digest, d.data(), 20);
}

} // namespace apkweld::dex
