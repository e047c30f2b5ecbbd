// The app details screen's rules that need no window: the version field's
// typing filter, the version as stored, and the derived values its Next
// fills in.
#pragma once

#include "project/project.h"

#include <string>
#include <string_view>

namespace tansy {

// True when the version field may hold the text: only digits and ".", and
// never two dots in a row.
bool isAcceptableVersionText(std::string_view text);

// What the filter does after a change of the field: the text to keep (the
// new one, or the last accepted one put back) and whether to beep.
struct VersionFilterResult {
    std::string text;
    bool rejected = false;
};
VersionFilterResult filterVersionText(const std::string& lastAccepted, const std::string& typed);

// The version as stored: trailing dots removed, then "0" before a leading
// dot (".5." -> "0.5").
std::string versionFromField(std::string text);

// The derived values of Next; a field that already holds something is never
// overwritten, so renaming the app keeps its package and folder.
void fillDerivedDefaults(Project& project);

// The advanced screen's version-code field: digits only, pasted text
// included. The text the field was given (its placeholder) stays until the
// user changes it.
VersionFilterResult filterVersionCodeText(const std::string& lastAccepted,
                                          const std::string& typed);

// What the builder would refuse of the app's identity, checked by Next of the
// details and advanced screens before any build starts: the first field in
// screen order (app folder, package name, version code) that breaks the
// builder's rules, the label of the advanced settings screen that says what
// to change, and the value that label names in place of "XXX".
enum class IdentityField { kNone, kAppFolder, kPackageName, kVersionCode };
struct IdentityProblem {
    IdentityField field = IdentityField::kNone;
    int label = 0;
    std::string value;
};
IdentityProblem identityProblem(std::string_view appFolder, std::string_view packageName,
                                std::string_view versionCode);

// The advanced settings screen's labels of those problems.
enum IdentityLabel : int {
    kLabelAppFolderEmpty = 77,
    kLabelAppFolderNotPlain = 78,
    kLabelPackageEmpty = 79,
    kLabelPackageOnePart = 80,
    kLabelPackageEmptyPart = 81,
    kLabelPackagePartStart = 82,
    kLabelPackageBadCharacter = 83,
    kLabelVersionCode = 84,
};

} // namespace tansy
