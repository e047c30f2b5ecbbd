// The selection lists of the resource screen: every path offered, whether it
// is chosen, and whether the app copies it to the device storage at first
// start. The copy-to-storage dialog works on them and rebuilds projectFiles
// from them, so they must describe the project's files as they are.
#pragma once

#include "analysis/selection.h"

namespace tansy {

using SelectionLists = SelectionState;

// The program-wide instance. The build worker refreshes it before it writes
// the script; the screens read it after MsgBuildDone.
SelectionLists& selectionLists();

} // namespace tansy
