// The project file (".nuv"): the project record in binary form, versions 1
// to 3. The format is described in docs/project-file.md.
#pragma once

#include "project/project.h"

#include <optional>
#include <string>
#include <string_view>

namespace tansy {

inline constexpr uint8_t kProjectFileVersion = 3;

// path with ".nuv" appended, unless its last four characters already are
// ".nuv" in any letter case.
std::string completeProjectPath(std::string_view path);

// The bytes of the project file for project (the password protected).
std::string projectFileBytes(const Project& project);

// Replaces project with the content of a project file. Returns false for a
// file too short for what it announces; project then holds the new-project
// values plus what was read before the failing check. sourceAnalysed is set
// either way, so that a loaded project keeps its own permissions.
bool readProjectFileBytes(std::string_view bytes, Project& project);

// Where a project file's parts lie: its version byte and the offset of its
// app block. Nothing for bytes too short to hold the file list and the
// version; the version may be one this program does not know.
struct ProjectFileLayout {
    uint8_t version = 0;
    size_t appOffset = 0;
};
std::optional<ProjectFileLayout> projectFileLayout(std::string_view bytes);
// The size of the app block in a file of that version; 0 for an unknown one.
size_t projectAppBlockSize(uint8_t version);

// Writes the project beside the old file under a temporary name and puts it
// in the old file's place only once it is complete. False when that failed;
// the old file is then unchanged.
bool saveProject(const Project& project, std::string_view path);

// Loads the file at path (completed with ".nuv") into project; the file is
// only read. False when it cannot be read or is refused.
bool loadProject(Project& project, std::string_view path);

} // namespace tansy
