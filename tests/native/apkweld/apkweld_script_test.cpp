// The build script reader: vocabulary checks and errors that name the line.
#include "script/script.h"

#include <gtest/gtest.h>

using apkweld::parseScript;

namespace {

const char *kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n"
                    "<set_local_folder path=\"C:\\Users\\me\\Tansy\\\" />\r\n\r\n"
                    "<use_base_apk source=\"C:\\Tansy\\tools\\Basic.apk\" target=\"Game.apk\">\r\n";

// Closes the element after the body, so each case supplies only what goes inside.
std::string script(const std::string &body) {
    return std::string(kHead) + body + "</use_base_apk>\r\n";
}

TEST(ApkweldScript, ReadsTheElementsInOrder) {
    auto r = parseScript("\xEF\xBB\xBF" + script(
        "\t<!-- a comment -->\r\n"
        "\t<copy_file source=\"nuv-basic/source/a.bas\" target=\"assets/A/source/a.bas\" />\r\n"
        "\t<modify_xml_values type=\"array\">\r\n"
        "\t\t<set_xml_value name=\"loading_msg\">  <!-- leave empty -->\r\n"
        "\t\t\t<item>Tom &amp; Jerry</item>\r\n"
        "\t\t</set_xml_value>\r\n"
        "\t</modify_xml_values>\r\n"
        "\t<modify_xml source=\"res/xml/settings.xml\">\r\n"
        "\t\t<set_attribute_value tag='android:key=\"font_pref\"' attribute=\"android:defaultValue\" value=\"Large\" />\r\n"
        "\t</modify_xml>\r\n"
        "\t<modify_manifest>\r\n"
        "\t\t<remove_tag tag=\"intent-filter\" contains='android:pathPattern=\".*\\\\.bas\"' />\r\n"
        "\t</modify_manifest>\r\n"
        "\t<sign_with certificate=\"C:\\k.jks\" password=\"\" />\r\n"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.script.localFolder, "C:\\Users\\me\\Tansy\\");
    EXPECT_EQ(r.script.baseApk, "C:\\Tansy\\tools\\Basic.apk");
    EXPECT_EQ(r.script.targetApk, "Game.apk");
    ASSERT_EQ(r.script.edits.size(), 5u);
    EXPECT_EQ(r.script.edits[0].name, "copy_file");
    EXPECT_EQ(r.script.edits[0].line, 7);
    EXPECT_EQ(r.script.edits[1].children.at(0).children.at(0).text, "Tom & Jerry");
    EXPECT_EQ(r.script.edits[2].children.at(0).attr("tag"), "android:key=\"font_pref\"");
    EXPECT_EQ(r.script.edits[3].children.at(0).attr("contains"), "android:pathPattern=\".*\\\\.bas\"");
    // The empty password must be present, not merely read back as empty.
    EXPECT_TRUE(r.script.edits[4].has("password"));
    EXPECT_EQ(r.script.edits[4].attr("password"), "");
}

TEST(ApkweldScript, AcceptsABareAmpersandAndApostropheInValues) {
    // The values the wizard writes may hold "&" and "'" as typed.
    auto r = parseScript(script("<modify_xml_values type=\"string\">"
                                "<set_xml_value name=\"app_name\" value=\"Tom & Jerry's\" />"
                                "</modify_xml_values>"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.script.edits[0].children[0].attr("value"), "Tom & Jerry's");
}

TEST(ApkweldScript, ReportsBadInputWithItsLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"not xml at all <", "The build script is not valid XML"},
        {script("<copy_file source=\"a\" target=\"b\" value=\"x\"/>\r\n"),
         "Unknown attribute value of <copy_file> (line 6)"},
        {script("\r\n<unpack_everything />\r\n"), "Unknown element <unpack_everything> (line 7)"},
        {script("<copy_file source=\"a\" />"), "<copy_file> needs the attribute target (line 6)"},
        {script("<copy_file source=\"a\" target=\"b\">\r\n<delete_file source=\"x\"/></copy_file>"),
         "<delete_file> cannot stand inside <copy_file> (line 7)"},
        {script("<modify_xml_values type=\"float\"></modify_xml_values>"),
         "Unknown value type \"float\" of <modify_xml_values> (line 6)"},
        {script("<copy_file source=\"a\" target=\"b\" \r\n\r\n"),
         "The build script is not valid XML"},
        {"<set_local_folder path=\"x\"/><delete_file source=\"a\"/>",
         "<delete_file> must stand inside <use_base_apk> (line 1)"},
        {"<set_local_folder path=\"x\"/>", "The script has no <use_base_apk> element"},
        {script("text here"), "Unexpected text inside <use_base_apk> (line 6)"},
    };
    for (const auto &c : cases) {
        auto r = parseScript(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

// The app folder becomes a folder on the device storage and in the package:
// a script that makes it a path is refused before anything is touched.
TEST(ApkweldScript, TheAppFolderIsOnePlainFolderName) {
    auto withAppPath = [](const std::string &value) {
        return script("\t<modify_xml_values type=\"string\">\r\n"
                      "\t\t<set_xml_value name=\"app_path\" value=\"" + value + "\" />\r\n"
                      "\t</modify_xml_values>\r\n");
    };
    // Spaces, a UTF-8 accented letter and a hyphen are all allowed.
    for (const char *good : {"Snake", "My Game", "Caf\303\251Co", "nuv-basic"}) {
        auto r = parseScript(withAppPath(good));
        EXPECT_TRUE(r.ok) << good << ": " << r.error;
    }
    // These are refused: parent steps with either separator, ".." alone, the empty name, a drive
    // colon, a slash, the device name CON and a trailing dot. The message must match exactly and
    // quote the value back as given.
    for (const char *bad : {"..\\..\\X", "../X", "..", "", "C:Snake", "a/b", "CON", "Snake."}) {
        auto r = parseScript(withAppPath(bad));
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.error, std::string("The app folder \"") + bad +
                               "\" is not one plain folder name (no \\ / : * ? \" < > |, not . or "
                               ".., not a device name such as CON) (line 7). Change it in the "
                               "advanced settings to a simple name such as MyGame, then build "
                               "again")
            << bad;
    }
    // Other values may hold anything.
    auto r = parseScript(script("<modify_xml_values type=\"string\">"
                                "<set_xml_value name=\"app_name\" value=\"../x\" />"
                                "</modify_xml_values>"));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST(ApkweldScript, MalformedXmlNamesTheLine) {
    auto r = parseScript(script("\t<copy_file source=\"a\" target=\"b\" />\r\n"
                                "\t<set_app_icon source=\"x\" value=\"1\"\" />\r\n"));
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("(line 7)"), std::string::npos) << r.error;
}

} // namespace

TEST(ApkweldScript, LongScriptsKeepTheirLineNumbers) {
    // A script listing thousands of files: each element still knows its own
    // line, and an error at the very end names the right one.
    const int files = 20000;
    std::string body;
    for (int i = 0; i < files; ++i)
        body += "\t<copy_file source=\"nuv-basic/data/f" + std::to_string(i) +
                ".png\" target=\"assets/G/data/f" + std::to_string(i) + ".png\" />\r\n";
    auto r = parseScript(script(body));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.script.edits.size(), static_cast<size_t>(files));
    for (int i : {0, 1, 4999, files - 1})
        EXPECT_EQ(r.script.edits[static_cast<size_t>(i)].line, 6 + i) << i;

    r = parseScript(script(body + "\t<unpack_everything />\r\n"));
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("(line " + std::to_string(6 + files) + ")"), std::string::npos)
        << r.error;
}
