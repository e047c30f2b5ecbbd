/*
 * Sorts a copy of the project-file entries stably by write time and cuts it to a limit, steps a
 * tile name's marquee, and splits a label at its first blank; none of it touches a window.
 */
#include "screens/project_tiles.h"

#include <algorithm>

namespace tansy {

std::vector<ProjectFileEntry> oldestProjectFiles(std::vector<ProjectFileEntry> entries, int limit) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ProjectFileEntry& a, const ProjectFileEntry& b) {
                         return a.lastWrite < b.lastWrite;
                     });
    // A negative limit keeps every entry, which is how addTiles asks for the whole sorted list.
    if (limit >= 0 && entries.size() > static_cast<size_t>(limit))
        entries.resize(static_cast<size_t>(limit));
    return entries;
}

MarqueeStep stepMarquee(int offset, int direction, int nameWidth) {
    MarqueeStep step{direction == 0 ? offset - 3 : offset + 3, direction, true};
    // Example: nameWidth 100 gives the range -31..0; offset -30 moving left becomes -33, leaves
    // the range, so direction turns to 1 and nothing is drawn; the next step gives -30 again and
    // is drawn.
    if (step.offset < 69 - nameWidth || step.offset > 0) {
        step.direction = direction == 0 ? 1 : 0;
        step.draw = false;
    }
    return step;
}

TwoLines splitAtFirstBlank(const std::string& text) {
    size_t blank = text.find(' ');
    if (blank == std::string::npos) return {text, std::string()};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

} // namespace tansy
