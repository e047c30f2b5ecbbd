// The command lines of the export for Google Play.
#include "project/bundle_export.h"

#include <gtest/gtest.h>

namespace tansy {

TEST(BundleExport, CommandLines) {
    EXPECT_EQ(bundlePathFor("C:\\Users\\me\\Tansy\\", "SnakeGame"),
              "C:\\Users\\me\\Tansy\\SnakeGame.aab");
    EXPECT_EQ(apkweldBundleCommand("C:\\Tansy\\Snake Game.xml").text(),
              "apkweld --output-format aab \"C:\\Tansy\\Snake Game.xml\"");
    EXPECT_EQ(playCheckCommand("C:\\Tansy\\Snake Game.aab").text(),
              "apkweld --play-check \"C:\\Tansy\\Snake Game.aab\"");
    // The report runs only after a bundle was written; the password variable
    // is cleared in the console whatever happened.
    EXPECT_EQ(bundleExportParameters("C:\\T\\A.xml", "C:\\T\\A.aab"),
              "/K apkweld -v --output-format aab \"C:\\T\\A.xml\" && apkweld --play-check "
              "\"C:\\T\\A.aab\" & set \"APKWELD_KEYSTORE_PASSWORD=\"");
    // A path the interpreter would change starts nothing.
    EXPECT_EQ(bundleExportParameters("C:\\100%\\A.xml", "C:\\100%\\A.aab"), "");
    EXPECT_EQ(bundleExportParameters("C:\\T\\A.xml", "C:\\\"T\\A.aab"), "");
    EXPECT_FALSE(apkweldBundleCommand("C:\\100%\\A.xml").isSafe());
}

} // namespace tansy
