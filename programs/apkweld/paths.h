// File names as the script writes them, and the file helpers of the build.
#pragma once

#include <filesystem>
#include <string>

namespace apkweld {

namespace fs = std::filesystem;

// A path from the script (UTF-8, "\" or "/" separators) as a file-system path.
fs::path scriptPath(const std::string &text);
bool isAbsoluteScriptPath(const std::string &text);
// A source on the computer: absolute as given, otherwise below the local folder.
fs::path resolveSource(const std::string &localFolder, const std::string &text);
// A path inside the package; false when it is absolute or climbs out with "..".
bool packagePath(const fs::path &root, const std::string &text, fs::path &out);
// UTF-8 text of a path, for messages.
std::string displayPath(const fs::path &p);

bool readFile(const fs::path &p, std::string &out);
bool writeFile(const fs::path &p, const std::string &data);

// The 14-character local time stamp yyyymmddhhmmss.
std::string timeStamp();
// The temporary folder: TEMP, then TMP, then TMPDIR, then the system's.
fs::path temporaryFolder();
// Creates TEMP/<stamp>.apkweld (or a numbered variant when that is taken).
bool createWorkFolder(const std::string &stamp, fs::path &out);

} // namespace apkweld
