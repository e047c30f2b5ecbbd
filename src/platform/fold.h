// The system's string folding of one ANSI character, the building block of
// foldAccents. On Windows it is FoldStringA; the native build carries a table
// for code page 1252 that gives the same answers.
#pragma once

#include <string>

namespace tansy {

enum class FoldMapping {
    composite,       // a letter with an accent becomes the letter and the accent
    expandLigatures, // a ligature becomes its two letters
};

// The characters the folding gives for c, with room for two characters; an
// empty text when the folding fails or needs more room.
std::string foldAnsiChar(char c, FoldMapping mapping);

} // namespace tansy
