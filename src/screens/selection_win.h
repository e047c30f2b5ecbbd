// The selection screen's reactions to the main window's messages, for the
// file that dispatches them.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace tansy {

// The codes the tree's notifications become: a click on an item's box or the
// space bar, and a click on its icon or its name.
constexpr int kTreeToggleBox = -461;
constexpr int kTreeToggleLabel = -462;

// MsgListReady: the candidates and the tree from the prepared selection.
void onSelectionListReady();
// MsgNoMainProgram: the folder searched is named, Refresh enabled.
void onSelectionNoMainProgram();
// MsgSelectionChanged: the count under the tree.
void onSelectionChanged();
// The names of the items that cannot be selected (the computer cannot hold
// them), under the lists; hidden when there are none.
void showUnselectableNote();
// A tree notification as the screen's handler receives it.
int translateTreeNotification(const NMHDR& header);

} // namespace tansy
