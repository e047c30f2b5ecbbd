// The selection lists of the resource screen: every path offered, whether it
// is chosen, and whether the app copies it to the device storage at first
// start. The copy-to-storage dialog works on them and rebuilds projectFiles
// from them, so they must describe the project's files as they are.
#pragma once

#include <string>
#include <vector>

namespace tansy {

// The lists as the selection screen fills them (analysis/selection.h).
struct SelectionState {
    std::vector<std::string> items;
    std::vector<int> checked;   // 0, or -1 when the item is selected
    std::vector<int> copyFlags; // the projectFiles flag: 1 copy to the device storage, 0 not
    // 1 when the item can be part of the project; 0 for a name the computer
    // cannot hold (isCopyablePath), which is shown but never selected.
    std::vector<char> selectable;
};

using SelectionLists = SelectionState;

// The program-wide instance. The build worker refreshes it before it writes
// the script; the screens read it after MsgBuildDone.
SelectionLists& selectionLists();

} // namespace tansy
