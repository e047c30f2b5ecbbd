// The selection tree in its tree view: one node per item of the plan, folders
// in alphabetical order among their siblings, files at the end, each box
// showing the item's check and a checked box checking its ancestors' boxes.
#pragma once

#include "analysis/selection.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

namespace tansy {

// The two 16 x 16 icons "FOLDER" (index 0) and "FILE" (index 1).
HIMAGELIST makeSelectionImages();

// Inserts the nodes into the (empty) tree view; nodes[i] is item i's node (0
// when it has none). An item that is not selectable gets no box.
// betweenBatches runs after every 1000 items and may stop the filling by
// returning false (the window was left meanwhile).
bool fillSelectionTree(HWND tree, const SelectionTree& plan, const std::vector<int>& checked,
                       const std::vector<char>& selectable, std::vector<HTREEITEM>& nodes,
                       const std::function<bool()>& betweenBatches = nullptr);

void setBox(HWND tree, HTREEITEM node, bool checked);
// The node shows no box at all.
void clearBox(HWND tree, HTREEITEM node);
bool boxChecked(HWND tree, HTREEITEM node);

} // namespace tansy
