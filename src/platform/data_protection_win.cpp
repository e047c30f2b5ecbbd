#include "platform/data_protection.h"

#include <windows.h>
#include <wincrypt.h>

namespace tansy {
namespace {

// The system allocates the output of the two calls; LocalFree releases it.
struct LocalBlob {
    DATA_BLOB blob{0, nullptr};
    ~LocalBlob() {
        if (blob.pbData) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
    std::string bytes() const {
        return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    }
};

DATA_BLOB inputBlob(std::string_view bytes) {
    DATA_BLOB in;
    in.cbData = static_cast<DWORD>(bytes.size());
    in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return in;
}

} // namespace

std::optional<std::string> protectForCurrentUser(std::string_view secret) {
    DATA_BLOB in = inputBlob(secret);
    LocalBlob out;
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out.blob))
        return std::nullopt;
    return out.bytes();
}

std::optional<std::string> unprotectForCurrentUser(std::string_view blob) {
    if (blob.empty()) return std::nullopt;
    DATA_BLOB in = inputBlob(blob);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out.blob))
        return std::nullopt;
    return out.bytes();
}

} // namespace tansy
