#include "net/java_probe.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(JavaProbe, JudgesRuntimeOutput) {
    struct Case {
        const char* name;
        const char* output;
        JavaVerdict verdict;
        const char* version;
    } cases[] = {
        {"Java(TM) 1.8.0_101",
         "java version \"1.8.0_101\"\r\nJava(TM) SE Runtime Environment (build 1.8.0_101-b13)\r\n"
         "Java HotSpot(TM) Client VM (build 25.101-b13, mixed mode)",
         JavaVerdict::Usable, "1.8.0_101"},
        {"OpenJDK 17",
         "openjdk version \"17.0.2\" 2022-01-18\r\nOpenJDK Runtime Environment (build 17.0.2+8-86)"
         "\r\nOpenJDK 64-Bit Server VM (build 17.0.2+8-86, mixed mode, sharing)",
         JavaVerdict::Usable, "17.0.2"},
        {"Java(TM) 9.0.1",
         "java version \"9.0.1\"\r\nJava(TM) SE Runtime Environment (build 9.0.1+11)",
         JavaVerdict::Usable, "9.0.1"},
        {"Java(TM) 11.0.2",
         "java version \"11.0.2\" 2019-01-15 LTS\r\nJava(TM) SE Runtime Environment 18.9",
         JavaVerdict::Usable, "11.0.2"},
        {"OpenJDK 1.7", "java version \"1.7.0_80\"\r\nOpenJDK Runtime Environment (IcedTea)",
         JavaVerdict::Usable, "1.7.0_80"},
        {"Java(TM) 1.6.0_45",
         "java version \"1.6.0_45\"\r\nJava(TM) SE Runtime Environment (build 1.6.0_45-b06)",
         JavaVerdict::TooOld, "1.6.0_45"},
        {"OpenJDK 1.6", "java version \"1.6.0_41\"\r\nOpenJDK Runtime Environment (IcedTea6)",
         JavaVerdict::TooOld, "1.6.0_41"},
        {"no quotes: version not judged",
         "java version 1.5.0\r\nJava(TM) 2 Runtime Environment, Standard Edition",
         JavaVerdict::Usable, ""},
        {"one quote only", "java version \"1.5\r\nJava(TM) Runtime Environment",
         JavaVerdict::Usable, ""},
        {"not installed",
         "'java' is not recognized as an internal or external command,\r\n"
         "operable program or batch file.",
         JavaVerdict::Missing, ""},
        {"a runtime that is neither", "java version \"1.8.0\"\r\nSomeVM Runtime Environment",
         JavaVerdict::Missing, ""},
        {"letter case counts", "openjdk version \"17\"\r\nopenjdk runtime environment",
         JavaVerdict::Missing, ""},
        {"empty", "", JavaVerdict::Missing, ""},
    };
    for (const Case& c : cases) {
        JavaProbe probe = judgeJavaOutput(c.output);
        EXPECT_EQ(probe.verdict, c.verdict) << c.name;
        if (c.verdict != JavaVerdict::Missing) {
            EXPECT_EQ(probe.version, c.version) << c.name;
        }
    }
}

TEST(JavaProbe, MessagesAreTheFixedTexts) {
    EXPECT_EQ(javaMissingMessage(),
              "You need to have Java installed on your computer for Tansy APK to work.\r\r"
              "Click OK to be redirected to the Java download web page.");
    EXPECT_EQ(javaTooOldMessage("1.6.0_45"),
              "We found a Java Runtime Environment 1.6.0_45 on your computer.\r\r"
              "You need Java 1.7 or above for Tansy APK to work.\r\r"
              "Click OK to upgrade your Java from the official download web page." +
                  std::string(30, ' '));
}

} // namespace
} // namespace tansy
