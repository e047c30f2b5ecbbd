// Names of temporary files and folders, stamped with the local date and time
// as month-day-year-hours-minutes-seconds ("12-14-2026-09-35-07").
#pragma once

#include <string>

namespace tansy {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

std::string timeStamp(const LocalTime& t);

// tempFolder without its trailing backslash, as TEMP holds it. The file
// is "<stamp>.htm" in it; the folder "tansy-apk-<stamp>", with a backslash.
std::string downloadTempFile(const std::string& tempFolder, const LocalTime& t);
std::string decodeTempFolder(const std::string& tempFolder, const LocalTime& t);

} // namespace tansy
