#include "platform/environment.h"

#include <windows.h>

namespace tansy {

std::string environmentValue(const char* name) {
    DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) return {};
    std::string value(n, '\0');
    n = GetEnvironmentVariableA(name, value.data(), n);
    value.resize(n);
    return value;
}

} // namespace tansy
