/*
 * Builds the check-box tree of the selection screen: an image list of folder and file icons, the
 * insertion of a plan's nodes in batches with a callback between them, and the reading and setting
 * of each node's box. A box is the item's state image: index 0 shows no box, 1 an unchecked box
 * and 2 a checked one, stored by INDEXTOSTATEIMAGEMASK in bits 12 and up of the item state.
 */
#include "screens/selection_tree_win.h"

#include "platform/wide_text_win.h"

namespace tansy {
namespace {

// Counted in listing items, so a callback can run even where few of those items became nodes.
constexpr size_t kItemsPerBatch = 1000;
constexpr int kFolderImage = 0;
constexpr int kFileImage = 1;

} // namespace

HIMAGELIST makeSelectionImages() {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 2, 0);
    for (const wchar_t* name : {L"FOLDER", L"FILE"}) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 16, 16, 0));
        ImageList_Add(images, bitmap, nullptr);
        // The image list keeps its own copy of the bitmap, so the loaded one is freed at once.
        if (bitmap) DeleteObject(bitmap);
    }
    return images;
}

void setBox(HWND tree, HTREEITEM node, bool checked) {
    // An item without a node (null) is left alone; setBox does the same.
    if (!node) return;
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = node;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void clearBox(HWND tree, HTREEITEM node) {
    if (!node) return;
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = node;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(0);
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool boxChecked(HWND tree, HTREEITEM node) {
    UINT state = static_cast<UINT>(
        SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node), TVIS_STATEIMAGEMASK));
    // Shifting out the low 12 bits gives the state image index; only 2 reads as checked, so 1
    // (unchecked) and 0 (no box) both give false.
    return (state >> 12) == 2;
}

bool fillSelectionTree(HWND tree, const SelectionTree& plan, const std::vector<int>& checked,
                       const std::vector<char>& selectable, std::vector<HTREEITEM>& nodes,
                       const std::function<bool()>& betweenBatches) {
    // One slot per item, null until inserted, so an item that the plan gives no node keeps a null
    // node.
    nodes.assign(checked.size(), nullptr);
    size_t done = 0;
    for (const TreeNodePlan& n : plan.nodes()) {
        // Batches count items, nodes or not, as the listing gives them.
        while (done + kItemsPerBatch <= n.item) {
            done += kItemsPerBatch;
            if (betweenBatches && !betweenBatches()) return false;
        }
        std::wstring name = toWide(n.name);
        TVINSERTSTRUCTW insert{};
        // The parent's node is looked up in nodes, so the plan must give each parent before its
        // children.
        insert.hParent = n.parent == SelectionTree::kRoot ? TVI_ROOT : nodes[n.parent];
        // Folders are sorted among their siblings; files are appended in the plan's order, after
        // them.
        insert.hInsertAfter = n.folder ? TVI_SORT : TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = name.data();
        insert.item.iImage = insert.item.iSelectedImage = n.folder ? kFolderImage : kFileImage;
        // The item index is kept in the node, which toggleSelected reads back.
        insert.item.lParam = static_cast<LPARAM>(n.item);
        nodes[n.item] = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        // Items past the end of selectable count as selectable.
        if (n.item < selectable.size() && !selectable[n.item]) {
            clearBox(tree, nodes[n.item]);
            continue;
        }
        if (!checked[n.item]) continue;
        // Some tree views give a new item the unchecked box whatever it asks for.
        setBox(tree, nodes[n.item], true);
        // A checked item checks every ancestor's box as well.
        for (size_t a : plan.ancestors(n.item))
            setBox(tree, nodes[a], true);
    }
    return true;
}

} // namespace tansy
