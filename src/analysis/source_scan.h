// Source scanning: one read of the main program, once its files are in the
// home directory, to adapt the project to what the program does. A plain
// text search; BASIC is not parsed.
#pragma once

#include "project/project.h"

#include <string>

namespace tansy {

// The program-wide folders the scan works in, both ending with a backslash.
struct ScanFolders {
    std::string homeDirectory;
    std::string toolsFolder;
};

// The five web files of the companion HTML library, in the order they are
// added to the project.
extern const char* const kCompanionWebFiles[5];

// The main program file scanned: homeDirectory + "nuv-basic\source\" + the
// file name of mainProgram.
std::string mainProgramFile(const Project& project, const ScanFolders& folders);

// The whole scan; does nothing once sourceAnalysed is set (and sets it).
void analyseMainProgram(Project& project, const ScanFolders& folders);

// Rewrites the statement that includes the companion library to the one
// spelling the app expects and adds the library's web files to the project.
// A program that does not mention the library is not touched.
void adaptCompanionLibrary(Project& project, const ScanFolders& folders,
                           const std::string& programPath);

// Sets createDataDir / createDatabaseDir when the program writes files or
// uses a database.
void detectStorageFolders(Project& project, const ScanFolders& folders);

// Makes sure the data file named fileName is in projectFiles with the flag
// "1", copying it from the tools folder when the project has none.
void addDataResource(Project& project, const ScanFolders& folders, const std::string& fileName);

} // namespace tansy
