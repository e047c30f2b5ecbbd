// The Windows edition in words, for the about screen's sentence, as a pure
// function of what the system's version query reports.
#pragma once

#include <string>

namespace tansy {

struct OsVersionFacts {
    unsigned platformId = 2; // 0 Win32s, 1 Windows 9x, 2 NT family
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    unsigned productType = 1; // 1 workstation, 2 domain controller, 3 server
    unsigned suiteMask = 0;
    std::string servicePack; // e.g. "Service Pack 1", or the 9x service letter
};

// osBitness: 32 or 64 (a 64-bit workstation 5.2 is XP x64, not Server 2003).
std::string osNameFor(const OsVersionFacts& facts, int osBitness);

// The width of the system, from the width of this process and what
// IsWow64Process says of it: a 64-bit process only runs on a 64-bit system
// (where IsWow64Process is false), a 32-bit one under WOW64 on a 64-bit one.
int osBitnessFor(bool process64, bool wow64);

} // namespace tansy
