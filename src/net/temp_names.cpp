#include "net/temp_names.h"

#include <cstdio>

namespace tansy {

std::string timeStamp(const LocalTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d-%02d-%02d-%02d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second);
    return text;
}

std::string downloadTempFile(const std::string& tempFolder, const LocalTime& t) {
    return tempFolder + "\\" + timeStamp(t) + ".htm";
}

std::string decodeTempFolder(const std::string& tempFolder, const LocalTime& t) {
    return tempFolder + "\\tansy-apk-" + timeStamp(t) + "\\";
}

} // namespace tansy
