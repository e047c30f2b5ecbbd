// Permission autodetection: which Android permissions a BASIC program needs,
// found from the commands that start its statements.
#pragma once

#include "project/project.h"

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// The permission table as stored: a two-digit row index, a point and the
// Android permission name. The row order is fixed: the project file keeps
// one flag per row by index.
extern const char* const kPermissionTable[kPermissionCount];

// The table's names without their first three characters, indexed 0 to 20;
// filled by loadPermissionNames at start-up.
extern std::vector<std::string> permissionNames;

void loadPermissionNames();

// The name of one row of the table, whether or not permissionNames is loaded.
std::string permissionNameOf(int row);

// Recomputes all 21 permission flags of the project from the program file at
// path. An empty path resets them to the always-declared row 0 and clears
// sourceAnalysed; any other path sets sourceAnalysed, even when the file
// cannot be read (row 0 only then).
void detectPermissions(Project& project, const std::string& path);

// The detection on a program's text (any letter case), row by row.
std::vector<bool> permissionsNeededBy(std::string_view programText);

} // namespace tansy
