#include "platform/fold.h"

#include <windows.h>

namespace tansy {

std::string foldAnsiChar(char c, FoldMapping mapping) {
    DWORD flags = mapping == FoldMapping::composite ? MAP_COMPOSITE : MAP_EXPAND_LIGATURES;
    char out[2];
    int n = FoldStringA(flags, &c, 1, out, 2);
    if (n <= 0) return {};
    return std::string(out, static_cast<size_t>(n));
}

} // namespace tansy
