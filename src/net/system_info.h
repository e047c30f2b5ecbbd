// The system part of the about screen's sentence (Windows only).
#pragma once

#include <string>

namespace tansy {

// The Windows version and edition in words, with the service pack text.
std::string osName();
// 64 on 64-bit Windows (this process 64-bit, or 32-bit under WOW64), else 32.
int osBitness();
// The native processor architecture: 64 for x64 and Itanium, else 32.
int cpuBitness();

} // namespace tansy
