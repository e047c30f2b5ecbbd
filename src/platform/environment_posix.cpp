#include "platform/environment.h"

#include <cstdlib>

namespace tansy {

std::string environmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace tansy
