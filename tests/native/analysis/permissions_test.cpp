#include "analysis/permissions.h"

#include "native/project/scratch_home.h"

#include <gtest/gtest.h>

#include <set>

namespace tansy {
namespace {

std::set<int> rowsSet(const std::vector<bool>& flags) {
    std::set<int> rows;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) rows.insert(static_cast<int>(i));
    return rows;
}

std::set<int> projectRows(const Project& p) {
    std::set<int> rows;
    for (int row = 0; row < kPermissionCount; ++row) {
        const int32_t flag = p.app.value(ProjectApp::permission(row));
        EXPECT_TRUE(flag == 0 || flag == 1) << "row " << row;
        if (flag) rows.insert(row);
    }
    return rows;
}

TEST(PermissionTable, NamesAreTheRowsWithoutTheirIndex) {
    loadPermissionNames();
    ASSERT_EQ(permissionNames.size(), 21u);
    EXPECT_EQ(permissionNames[0], "WRITE_EXTERNAL_STORAGE");
    EXPECT_EQ(permissionNames[5], "ACCESS_LOCATION_EXTRA_COMMANDS");
    EXPECT_EQ(permissionNames[16], "CALL_PHONE");
    EXPECT_EQ(permissionNames[20], "CHANGE_WIFI_STATE");
    for (int row = 0; row < kPermissionCount; ++row) {
        char index[4];
        std::snprintf(index, sizeof index, "%02d.", row);
        EXPECT_EQ(std::string(kPermissionTable[row]).substr(0, 3), index);
        EXPECT_EQ(permissionNameOf(row), permissionNames[static_cast<size_t>(row)]);
    }
}

TEST(DetectPermissions, EveryKeywordRowSetsItsFlags) {
    struct Case {
        const char* program;
        std::set<int> rows;
    } cases[] = {
        {"stt.listen", {0, 1, 11}},
        {"tts.init", {0, 1}},
        {"email.send a$, b$, c$", {0, 1}},
        {"ftp.open url$", {0, 1}},
        {"grabfile f$, url$", {0, 1}},
        {"graburl f$, url$", {0, 1}},
        {"http.post url$, list, r$", {0, 1}},
        {"socket.client.connect ip$, 80", {0, 1}},
        {"html.open", {0, 1}},
        {"gps.open", {0, 2, 3, 4, 5}},
        {"vibrate p[], -1", {0, 6}},
        {"wakelock 1", {0, 7}},
        {"gr.camera.shoot bmp", {0, 8}},
        {"bt.open", {0, 9, 10}},
        {"OnBtReadReady:", {0, 9, 10}},
        {"phone.info n", {0, 12}},
        {"myphonenumber n$", {0, 12}},
        {"print version$()", {0, 12}},
        {"device d$", {0, 4, 5, 12}},
        {"sms.read.row c, t$", {0, 13}},
        {"sms.send n$, m$", {0, 14}},
        {"sms.rcv.init", {0, 15}},
        {"phone.call n$", {0, 12, 16}},
        {"dumpsys", {0, 18}},
        {"wifi.info a$", {0, 19}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsSet(permissionsNeededBy(c.program)), c.rows) << c.program;
}

TEST(DetectPermissions, OnlyStatementStartsCount) {
    struct Case {
        const char* program;
        std::set<int> rows;
    } cases[] = {
        {"GPS.OPEN\r\nPRINT 1", {0, 2, 3, 4, 5}},
        {"x = 1 : vibrate p[], -1", {0, 6}},
        {"IF x THEN vibrate p[], -1", {0}},
        {"print \"gps.open\"", {0}},
        {"a = 1\n\t\tgps.open", {0, 2, 3, 4, 5}},
        {"a = 1\r\n    wakelock 1", {0, 7}},
        {"a = 1\n\t\t  gps.open", {0, 2, 3, 4, 5}},
        // Tabs are taken off before blanks, so a tab after a blank stays.
        {"a = 1\n \tgps.open", {0}},
        {"a = 1\n\t \tgps.open", {0}},
        {"a = 1 :\t\t gps.open", {0, 2, 3, 4, 5}},
        {"a = 1\n\t\t\r\n  gps.open", {0, 2, 3, 4, 5}},
        {"a = 1\n\t\n \tgps.open", {0}},
        {"a = 1\r\r\n\tgps.open", {0, 2, 3, 4, 5}},
        {"% note: bt.open", {0, 9, 10}},
        {"", {0}},
        // No command detects rows 17 and 20; only the user sets them.
        {"wifi.info a$\nsocket.server.create 80\nwifilock 1\nnetwork.type t", {0, 1, 19}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsSet(permissionsNeededBy(c.program)), c.rows) << c.program;
}

TEST(DetectPermissions, DeepIndentationIsTakenOffWhole) {
    // Long runs of tabs and blanks, as a generated or badly pasted program
    // holds: the whole run goes, whatever its length.
    std::string program = "a = 1\n" + std::string(20000, '\t') + std::string(20000, ' ') +
                          "gps.open\n" + std::string(30000, ' ') + "vibrate p[], -1";
    EXPECT_EQ(rowsSet(permissionsNeededBy(program)), (std::set<int>{0, 2, 3, 4, 5, 6}));
    program = "a = 1\n" + std::string(20000, ' ') + "\tgps.open";
    EXPECT_EQ(rowsSet(permissionsNeededBy(program)), (std::set<int>{0}));
}

TEST(DetectPermissions, ReadsTheProgramFileAndSetsTheAnalysedFlag) {
    projecttest::ScratchHome home;
    home.write("game.bas", "! a game\r\ngps.open\r\nphone.call \"123\"\r\n");
    Project p;
    resetProject(p);
    EXPECT_EQ(projectRows(p), (std::set<int>{0}));
    EXPECT_FALSE(p.sourceAnalysed);

    detectPermissions(p, home.path("game.bas"));
    EXPECT_EQ(projectRows(p), (std::set<int>{0, 2, 3, 4, 5, 12, 16}));
    EXPECT_TRUE(p.sourceAnalysed);

    detectPermissions(p, home.path("missing.bas"));
    EXPECT_EQ(projectRows(p), (std::set<int>{0}));
    EXPECT_TRUE(p.sourceAnalysed);

    detectPermissions(p, "");
    EXPECT_EQ(projectRows(p), (std::set<int>{0}));
    EXPECT_FALSE(p.sourceAnalysed);
}

} // namespace
} // namespace tansy
