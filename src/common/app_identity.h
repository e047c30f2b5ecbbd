// The rules for an app's identity that the wizard and the builder (apkweld)
// both apply: the package name, the version code and the app's folder name.
#pragma once

#include <cstddef>
#include <string_view>

namespace tansy {

// What is wrong with a package name.
enum class PackageNameProblem {
    kNone,
    kEmpty,
    kOnePart,      // no dot: at least two parts are needed
    kEmptyPart,    // two dots in a row, or a dot at either end
    kPartStart,    // a part starts with something else than a letter A to Z
    kBadCharacter, // a character other than A to Z, a to z, 0 to 9, _ and .
};
PackageNameProblem packageNameProblem(std::string_view name);

// The builder takes a version code of 1 to 9 digits (a larger number may
// pass what Android accepts).
inline constexpr size_t kMaxVersionCodeDigits = 9;
bool isValidVersionCode(std::string_view code);

// True when name is one plain folder name that Windows accepts: not empty,
// not "." or "..", none of \ / : * ? " < > | nor a control character (so no
// separator and no drive), no trailing dot or blank (Windows would drop it and
// name another folder), and not a device name (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, with or without an extension). The app folder must be
// one: the build moves files below it and the package holds it in paths.
bool isPlainFolderName(std::string_view name);

} // namespace tansy
