// The copy-to-storage dialog and the advanced settings screen work on the
// selection screen's lists, which the build run also refreshes.
#include "dialogs/selection_lists_win.h"

#include "project/selection_lists.h"

namespace tansy {

SelectionListsView currentSelectionLists() {
    SelectionLists& lists = selectionLists();
    return {lists.items, lists.checked, lists.copyFlags};
}

} // namespace tansy
