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

} // namespace tansy
