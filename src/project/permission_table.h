// The Android permissions an app may declare, one row each: the project
// file keeps one flag per row, the build script names the ticked ones, and
// the autodetection (analysis/permissions.h) ticks rows from the program.
#pragma once

#include "project/project.h"

#include <string>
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

// The flags of a project whose program has not been read: the
// always-declared row 0 alone, and sourceAnalysed cleared (what the
// autodetection gives for no program).
void resetPermissions(Project& project);

} // namespace tansy
