// The rules of the permissions and copy-to-storage dialogs and of the
// advanced settings screen that need no window.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

//--- permissions

// The permission of a row as a caption: "Write external storage"; a name of
// more than three words loses its last one ("Access location extra ").
// Empty for a row of 21 or more.
std::string permissionCaption(int row);

// Select all / none: with at most 10 boxes ticked every box is ticked,
// otherwise rows 1 to 20 are cleared (row 0 is always declared).
void selectAllOrNonePermissions(std::array<bool, 21>& ticked);

//--- copy to the device storage

// The selection lists of the resource screen, as the copy dialog reads them.
struct SelectionListsView {
    std::vector<std::string>& items;
    std::vector<int>& checked;   // not 0 when the item is selected
    std::vector<int>& copyFlags; // 1 copy to the device storage at first start
};

struct CopyEntry {
    size_t item = 0; // index into the selection lists
    std::string path;
    bool selected = false;
};
// The selected files (folders are left out), in order.
std::vector<CopyEntry> copyEntries(const SelectionListsView& lists);

// Select all/none: true when every entry should be selected (n / 2 >= s).
bool copySelectAll(size_t entries, size_t selected);

// OK: the copy flags from the chosen entries, and projectFiles rebuilt from
// every selected item (folders included), flag digit then path.
std::vector<std::string> applyCopyChoice(const SelectionListsView& lists,
                                         const std::vector<CopyEntry>& entries);

//--- advanced settings screen

// label16 "sdcard/<folder><suffix>" label29, with the double quotes.
std::string storageCheckText(std::string_view label16, std::string_view folder,
                             std::string_view suffix, std::string_view label29);
// appName + " " + versionName + " " + label 1.
std::string advancedTitle(std::string_view appName, std::string_view versionName,
                          std::string_view label1);
// The copy button is enabled when at least one selected item is a file.
bool hasSelectedFile(const std::vector<std::string>& items, const std::vector<int>& checked);

} // namespace tansy
