/*
 * Helpers for the settings dialogs. They build permission captions, toggle all permission ticks,
 * run the copy-to-storage choice over the selection lists, and build caption strings from labels.
 * copyEntries lists the selected files for the dialog. applyCopyChoice writes the user's ticks
 * back into copyFlags and rebuilds the projectFiles elements from them.
 */
#include "project/settings_choices.h"

#include "project/permission_table.h"
#include "common/text.h"

#include <algorithm>

namespace tansy {

std::string permissionCaption(int row) {
    if (row < 0 || row >= kPermissionCount) return {};
    // "ACCESS_FINE_LOCATION" -> "access fine location" -> "Access fine location"; with three
    // spaces, "ACCESS_LOCATION_EXTRA_COMMANDS" becomes "Access location extra " (last word
    // dropped, its space kept).
    std::string caption = replaceAll(ansiLower(permissionNameOf(row)), "_", " ");
    if (!caption.empty()) caption[0] = ansiUpperChar(caption[0]);
    if (std::count(caption.begin(), caption.end(), ' ') > 2) {
        caption.erase(caption.rfind(' ') + 1);
    }
    return caption;
}

void selectAllOrNonePermissions(std::array<bool, 21>& ticked) {
    const long count = std::count(ticked.begin(), ticked.end(), true);
    // With 10 or fewer of the 21 ticked, every row is ticked; otherwise all but row 0 are cleared.
    if (count <= 10) {
        ticked.fill(true);
    } else {
        std::fill(ticked.begin() + 1, ticked.end(), false);
    }
}

namespace {

bool isSelected(const SelectionListsView& lists, size_t i) {
    return i < lists.checked.size() && lists.checked[i] != 0;
}

} // namespace

std::vector<CopyEntry> copyEntries(const SelectionListsView& lists) {
    std::vector<CopyEntry> entries;
    for (size_t i = 0; i < lists.items.size(); ++i) {
        const std::string& path = lists.items[i];
        // Folders (ending in "/") are never copy candidates.
        if (!isSelected(lists, i) || endsWith(path, "/")) continue;
        const bool copy = i < lists.copyFlags.size() && lists.copyFlags[i] == 1;
        entries.push_back({i, path, copy});
    }
    return entries;
}

bool copySelectAll(size_t entries, size_t selected) {
    // True when at most half are selected: 10 entries with 5 selected gives true, with 6 false.
    return entries / 2 >= selected;
}

std::vector<std::string> applyCopyChoice(const SelectionListsView& lists,
                                         const std::vector<CopyEntry>& entries) {
    // Every flag is reset to 0 first, so unselected items and folders end with 0.
    lists.copyFlags.assign(lists.items.size(), 0);
    for (const CopyEntry& e : entries) {
        if (e.selected && e.item < lists.copyFlags.size()) lists.copyFlags[e.item] = 1;
    }
    std::vector<std::string> files;
    for (size_t i = 0; i < lists.items.size(); ++i) {
        if (!isSelected(lists, i)) continue;
        // Flag then path, e.g. "1data/level.txt"; selected folders are kept too.
        files.push_back((lists.copyFlags[i] == 1 ? "1" : "0") + lists.items[i]);
    }
    return files;
}

std::string storageCheckText(std::string_view label16, std::string_view folder,
                             std::string_view suffix, std::string_view label29) {
    // With label16 "Folder", folder "Game" and suffix "/files", this gives Folder
    // "sdcard/Game/files" followed by label29.
    std::string text(label16);
    text += " \"sdcard/";
    text.append(folder);
    text.append(suffix);
    text += "\" ";
    text.append(label29);
    return text;
}

std::string advancedTitle(std::string_view appName, std::string_view versionName,
                          std::string_view label1) {
    std::string text(appName);
    text += " ";
    text.append(versionName);
    text += " ";
    text.append(label1);
    return text;
}

bool hasSelectedFile(const std::vector<std::string>& items, const std::vector<int>& checked) {
    for (size_t i = 0; i < items.size() && i < checked.size(); ++i) {
        // Only a checked item that is not a folder counts.
        if (checked[i] != 0 && !endsWith(items[i], "/")) return true;
    }
    return false;
}

} // namespace tansy
