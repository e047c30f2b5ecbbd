// The selection lists live with the resource selection screen; until that
// screen keeps them, they are held here for the whole run.
#include "dialogs/selection_lists_win.h"

namespace tansy {

SelectionLists currentSelectionLists() {
    static std::vector<std::string> items;
    static std::vector<int> checked;
    static std::vector<int> copyFlags;
    return {items, checked, copyFlags};
}

} // namespace tansy
