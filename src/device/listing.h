// The device's file list: entries relative to the storage root, "/"
// separators, folders ending with "/". Parsed from the recursive long listing
// that "ls -l -R" prints, or from the companion app's plain list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// The device decides what the listing holds. An entry is kept when it names
// a place below the storage root: not empty, no leading "/", no ".."
// component. Its name may still be one the computer cannot hold (a colon, a
// backslash...): the selection shows it as such and the copy refuses it.
bool isDeviceRelativePath(std::string_view path);

// Every copied entry becomes a path under the home directory: it is taken
// only when it cannot leave that folder: not empty, no leading "/", no
// backslash, no colon (a drive letter or a stream), no ".." component.
bool isSafeRelativePath(std::string_view path);

// True when a component of the path holds a character that Windows does not
// allow in a file or folder name (< > : " \ | ? * or a control character),
// or is a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any
// letter case, with or without an extension).
bool hasNameWindowsForbids(std::string_view path);

// A device entry the copy can bring to the computer under the same relative
// path: safe (above) and with only names Windows allows.
bool isCopyablePath(std::string_view path);

// Appends the folders (in listing order), then the files, of a recursive long
// listing. The name of an entry line follows the time ("HH:MM" and a blank
// after the date), so it may hold colons. The root's "Android" subtree is cut
// out of the text first; a folder named exactly "Android" is never listed as
// a folder. Entries are made relative by removing storageRoot from their
// start.
void parseRecursiveListing(std::string_view text, std::string_view storageRoot,
                           std::vector<std::string>& files);

// Appends the lines of a plain list in order, skipping empty lines and lines
// already taken.
void parsePlainList(std::string_view text, std::vector<std::string>& files);

} // namespace tansy
