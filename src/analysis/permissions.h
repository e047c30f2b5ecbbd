// Permission autodetection: which Android permissions a BASIC program needs,
// found from the commands that start its statements. The table of the
// permissions is project/permission_table.h.
#pragma once

#include "project/permission_table.h"
#include "project/project.h"

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// Recomputes all 21 permission flags of the project from the program file at
// path. An empty path resets them to the always-declared row 0 and clears
// sourceAnalysed; any other path sets sourceAnalysed, even when the file
// cannot be read (row 0 only then).
void detectPermissions(Project& project, const std::string& path);

// The detection on a program's text (any letter case), row by row.
std::vector<bool> permissionsNeededBy(std::string_view programText);

} // namespace tansy
