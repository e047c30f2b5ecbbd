// The device's file list: entries relative to the storage root, "/"
// separators, folders ending with "/". Parsed from the recursive long listing
// that "ls -l -R" prints, or from the companion app's plain list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// The device decides what the listing holds, and every entry later becomes a
// path under the home directory. An entry is kept only when it cannot leave
// that folder: not empty, no leading "/", no backslash, no colon (a drive
// letter or a stream), no ".." component.
bool isSafeRelativePath(std::string_view path);

// Appends the folders (in listing order), then the files, of a recursive long
// listing. The root's "Android" subtree is cut out of the text first; a folder
// named exactly "Android" is never listed as a folder. Entries are made
// relative by removing storageRoot from their start.
void parseRecursiveListing(std::string_view text, std::string_view storageRoot,
                           std::vector<std::string>& files);

// Appends the lines of a plain list in order, skipping empty lines and lines
// already taken.
void parsePlainList(std::string_view text, std::vector<std::string>& files);

} // namespace tansy
