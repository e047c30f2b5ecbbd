#include "net/temp_names.h"
#include "net/tools_message.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(ToolsMessage, ListsTheMissingRows) {
    std::string expected =
        "Some of the tools needed by Tansy APK are missing!\r\r"
        "Please re-install Tansy APK from www.example.com/tansy-apk and make sure "
        "of the existence of the following tools in the installation folder:\r"
        "- tools\\adb.exe\r- tools\\Basic.apk\r" +
        std::string(30, ' ');
    EXPECT_EQ(
        missingToolsMessage({"tools\\adb.exe", "tools\\Basic.apk"}, "www.example.com/tansy-apk"),
        expected);
}

TEST(TempNames, StampedWithMonthDayYearAndTime) {
    LocalTime t{2026, 12, 14, 9, 35, 7};
    EXPECT_EQ(timeStamp(t), "12-14-2026-09-35-07");
    EXPECT_EQ(downloadTempFile("C:\\Temp", t), "C:\\Temp\\12-14-2026-09-35-07.htm");
    EXPECT_EQ(decodeTempFolder("C:\\Temp", t), "C:\\Temp\\tansy-apk-12-14-2026-09-35-07\\");
}

} // namespace
} // namespace tansy
