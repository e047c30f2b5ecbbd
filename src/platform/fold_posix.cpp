// Code page 1252 answers of FoldStringA, for the native build. The composite
// mapping gives the base letter followed by the accent as the system writes
// it back in the ANSI page (a spacing accent, or "?" for the caron, which the
// page lacks); only the base letter matters to the callers.
#include "platform/fold.h"

namespace tansy {
namespace {

struct Folding {
    unsigned char c;
    const char* result;
};

const Folding kComposite[] = {
    {0x8A, "S?"},    {0x8E, "Z?"},    {0x9A, "s?"},    {0x9E, "z?"},    {0x9F, "Y\xA8"},
    {0xC0, "A`"},    {0xC1, "A\xB4"}, {0xC2, "A^"},    {0xC3, "A~"},    {0xC4, "A\xA8"},
    {0xC5, "A\xB0"}, {0xC7, "C\xB8"}, {0xC8, "E`"},    {0xC9, "E\xB4"}, {0xCA, "E^"},
    {0xCB, "E\xA8"}, {0xCC, "I`"},    {0xCD, "I\xB4"}, {0xCE, "I^"},    {0xCF, "I\xA8"},
    {0xD1, "N~"},    {0xD2, "O`"},    {0xD3, "O\xB4"}, {0xD4, "O^"},    {0xD5, "O~"},
    {0xD6, "O\xA8"}, {0xD9, "U`"},    {0xDA, "U\xB4"}, {0xDB, "U^"},    {0xDC, "U\xA8"},
    {0xDD, "Y\xB4"}, {0xE0, "a`"},    {0xE1, "a\xB4"}, {0xE2, "a^"},    {0xE3, "a~"},
    {0xE4, "a\xA8"}, {0xE5, "a\xB0"}, {0xE7, "c\xB8"}, {0xE8, "e`"},    {0xE9, "e\xB4"},
    {0xEA, "e^"},    {0xEB, "e\xA8"}, {0xEC, "i`"},    {0xED, "i\xB4"}, {0xEE, "i^"},
    {0xEF, "i\xA8"}, {0xF1, "n~"},    {0xF2, "o`"},    {0xF3, "o\xB4"}, {0xF4, "o^"},
    {0xF5, "o~"},    {0xF6, "o\xA8"}, {0xF9, "u`"},    {0xFA, "u\xB4"}, {0xFB, "u^"},
    {0xFC, "u\xA8"}, {0xFD, "y\xB4"}, {0xFF, "y\xA8"},
};

const Folding kLigatures[] = {
    {0x8C, "OE"}, {0x9C, "oe"}, {0xC6, "AE"}, {0xDE, "TH"},
    {0xDF, "ss"}, {0xE6, "ae"}, {0xFE, "th"},
};

template <size_t N> std::string lookUp(const Folding (&table)[N], char c) {
    for (const Folding& f : table)
        if (f.c == static_cast<unsigned char>(c)) return f.result;
    return std::string(1, c);
}

} // namespace

std::string foldAnsiChar(char c, FoldMapping mapping) {
    return mapping == FoldMapping::composite ? lookUp(kComposite, c) : lookUp(kLigatures, c);
}

} // namespace tansy
