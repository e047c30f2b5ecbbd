// The projects screen's decisions that need no window: which project files
// get a tile, and how a long name swings under the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tansy {

// Tiles for projects; the new-project tile comes before them.
inline constexpr int kProjectSlots = 17;
// The marquee offset of a name that fits its tile and never scrolls.
inline constexpr int kNameFits = 0x7FFF;

struct ProjectFileEntry {
    std::string name;   // file name without folder
    uint64_t lastWrite; // any clock that grows with time
};

// The entries by last-write time, oldest first (equal times keep their
// order), cut to at most limit.
std::vector<ProjectFileEntry> oldestProjectFiles(std::vector<ProjectFileEntry> entries,
                                                 int limit = kProjectSlots);

// One 150 ms step of the name marquee: the offset moves 3 pixels left while
// direction is 0 and right while it is 1; an offset that leaves the range
// 69 - nameWidth .. 0 flips the direction and is not drawn.
struct MarqueeStep {
    int offset;
    int direction;
    bool draw;
};
MarqueeStep stepMarquee(int offset, int direction, int nameWidth);

// Label 1 of the new-project tile in two lines, split at its first blank
// (the second line empty when there is none).
struct TwoLines {
    std::string first;
    std::string second;
};
TwoLines splitAtFirstBlank(const std::string& text);

} // namespace tansy
