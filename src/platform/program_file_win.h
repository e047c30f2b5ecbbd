// The running program's own file.
#pragma once

#include <string>

namespace tansy {

// The program file's name without folder and extension ("TansyAPK").
std::wstring programFileTitle();

} // namespace tansy
