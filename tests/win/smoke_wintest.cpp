#include "common/md5.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(WinSmoke, RunsUnderWine) {
    EXPECT_EQ(tansy::md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_NE(FindResourceA(nullptr, "LNG_EN", MAKEINTRESOURCEA(10)), nullptr);
}
