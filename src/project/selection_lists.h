// The selection lists of the resource screen: every path offered, whether it
// is chosen, and whether the app copies it to the device storage at first
// start. The copy-to-storage dialog works on them and rebuilds projectFiles
// from them, so they must describe the project's files as they are.
#pragma once

#include <string>
#include <vector>

namespace tansy {

struct SelectionLists {
    std::vector<std::string> items; // paths relative to the home directory, "/" separators
    std::vector<int> checked;       // 0 or -1 per item
    std::vector<int> copyFlags;     // 0 or 1 per item
};

// The program-wide instance. The build worker refreshes it before it writes
// the script; the screens read it after MsgBuildDone.
SelectionLists& selectionLists();

} // namespace tansy
