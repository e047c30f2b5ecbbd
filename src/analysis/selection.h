// The choice of the main program and of the resources: which listed paths
// may be the main program, the tree the user checks them in, what a check
// does to the other items, the count shown under the tree and the project's
// file list made from the checks. Items are paths relative to the home
// directory or the device storage root, "/" separators, folders ending with
// "/", all folders before the files. Indices are 0-based.
#pragma once

#include "project/selection_lists.h"
#include "device/listing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// A file directly inside "nuv-basic/source/" (any extension).
bool isMainProgramCandidate(std::string_view item);


// The items of a file list with their checks and copy flags: all clear, then
// restored from a project's files (the entry without its flag character
// equal to the item, exact letter case; the flag digit's value) for the
// selectable items. Entries that do not name a place below the list's root
// are not taken.
SelectionState prepareSelectionState(const std::vector<std::string>& fileList,
                                     const std::optional<std::vector<std::string>>& projectFiles);

bool hasMainProgramCandidate(const std::vector<std::string>& items);

// One tree node to insert, in insertion order.
struct TreeNodePlan {
    size_t item = 0;
    // The item whose node is the parent; kRoot for the tree's root.
    size_t parent = 0;
    std::string name;
    bool folder = false; // folders go in alphabetical order, files at the end
};

// The tree of the selection screen. A node's parent is the node of the first
// earlier item equal to the node's folder path (the root when there is none);
// found through a map, so building is linear in the number of items.
class SelectionTree {
  public:
    static constexpr size_t kRoot = static_cast<size_t>(-1);

    explicit SelectionTree(const std::vector<std::string>& items);

    const std::vector<TreeNodePlan>& nodes() const { return nodes_; }
    bool hasNode(size_t item) const { return item < parent_.size() && hasNode_[item]; }
    size_t parentOf(size_t item) const { return parent_[item]; }
    // Every node below item, depth first.
    std::vector<size_t> descendants(size_t item) const;
    // From the parent up to the top.
    std::vector<size_t> ancestors(size_t item) const;

  private:
    std::vector<TreeNodePlan> nodes_;
    std::vector<size_t> parent_;
    std::vector<char> hasNode_;
    std::vector<std::vector<size_t>> children_;
};

// What a toggle changed: the item and its descendants take the new state
// (box and check); when the new state is checked, the ancestors' boxes are
// checked too, their own selection left as it was.
struct ToggleEffect {
    std::vector<size_t> subtree;          // the item first
    std::vector<size_t> ancestorsToCheck; // boxes only
};
ToggleEffect toggleItem(const SelectionTree& tree, std::vector<int>& checked, size_t item,
                        bool nowChecked);
// As above, where an item that is not selectable is left out: it takes no
// state of its own, and a toggle of it changes nothing.
ToggleEffect toggleItem(const SelectionTree& tree, SelectionState& state, size_t item,
                        bool nowChecked);

// The last components of the items that are not selectable, in item order,
// after label and a blank, joined by ", "; empty text when every item is
// selectable.
std::string unselectableNote(const SelectionState& state, std::string_view label);

// label with "(s)" and "(en)" made plural (the letters kept) when count is at
// least 2, and removed otherwise.
std::string pluralForm(std::string_view label, long count);

// "3 folders 1 file selected" from the labels "folder(s)", "file(s)" and
// "selected"; empty text when nothing is selected.
std::string selectionCountText(const SelectionState& state, std::string_view folderLabel,
                               std::string_view fileLabel, std::string_view selectedLabel);

// The project's files from the checks: flag digit then path, in item order.
// "thumbs.db" (any letter case) is never kept; an item that is not
// selectable is never checked.
std::vector<std::string> selectedProjectFiles(const SelectionState& state);

// The main program's default app name: its file name without ".bas".
std::string appNameFromProgram(std::string_view mainProgram);

// Label 3 of the selection screen with "XXX" replaced by the folder searched:
// for the computer folder kind (1) the home directory without its trailing
// "\"; otherwise the device storage root without its trailing "/", after
// which every "\" of the text becomes "/".
std::string noMainProgramText(const std::string& label, int connectionKind,
                              const std::string& homeDirectory, const std::string& storageRoot);

} // namespace tansy
