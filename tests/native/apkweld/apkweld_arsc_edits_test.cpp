// The script's values edits on resources.arsc: what aapt shows of the table
// they write is what it shows of the table the apktool route builds for the
// same script, and what aapt would not take is refused as unsupported.
#include "apkweld_res_support.h"
#include "native/arsc_edits.h"

using namespace apkweld;
using namespace apkweld_res;

namespace {

// Every kind of value the wizard sets, with the awkward texts: blanks to
// fold, quotes, backslashes, a leading "@" or "?", line breaks, tabs, an
// empty text, names the base lacks, an array emptied.
const char *kEdits = R"(
    <modify_xml_values type="string">
        <set_xml_value name="app_name" value="Tom &amp; Jerry's  &quot;Game&quot;" />
        <set_xml_value name="my_program" value=" lead and trail " />
        <set_xml_value name="version" value="@1.0 \ back" />
        <set_xml_value name="app_path" value="MyGame" />
        <set_xml_value name="progress_marker" value="line&#10;break&#9;tab &#10; x" />
        <set_xml_value name="run_name" value="100% é ✓ &lt;b&gt;" />
        <set_xml_value name="textinput_name" value="" />
        <set_xml_value name="brand_new" value="a new one" />
        <set_xml_value name="another_new" value="?question" />
    </modify_xml_values>
    <modify_xml_values type="bool">
        <set_xml_value name="is_apk" value="true" />
        <set_xml_value name="apk_create_data_dir" value="FALSE" />
        <set_xml_value name="new_flag" value="True" />
    </modify_xml_values>
    <modify_xml_values type="integer">
        <set_xml_value name="color1" value="0xff102030" />
        <set_xml_value name="splash_time" value="2500" />
        <set_xml_value name="color2" value="-7" />
        <set_xml_value name="new_int" value="0" />
    </modify_xml_values>
    <modify_xml_values type="color">
        <set_xml_value name="splash_color" value="#ff112233" />
        <set_xml_value name="new_color" value="#abc" />
        <set_xml_value name="new_color2" value="#8abc" />
        <set_xml_value name="new_color3" value="#123456" />
    </modify_xml_values>
    <modify_xml_values type="array">
        <set_xml_value name="load_file_names">
            <item>a.bas</item>
            <item>../source/lib.bas</item>
            <item> x  y </item>
        </set_xml_value>
        <set_xml_value name="loading_msg">  <!-- leave empty if you want no progress popup -->
        </set_xml_value>
        <set_xml_value name="new_list" value="single" />
    </modify_xml_values>
    <modify_xml_values type="array">
        <set_xml_value name="loading_msg"><item>back again</item></set_xml_value>
    </modify_xml_values>
    <change_package old="com.nuv.basic" new="com.example.game" />)";

TEST(ApkweldArscEdits, AaptSeesWhatTheApktoolRouteBuilds) {
    TempFolder work;
    // bothRoutes builds the same script both ways in the work folder; an empty native result stops
    // the test before the comparison.
    const auto [ours, theirs] = bothRoutes(script(kEdits), work.path);
    ASSERT_FALSE(ours.empty());
    const std::string a = resourceValues(theirs), b = resourceValues(ours);
    // On a mismatch lineDiff shows the apktool route's lines with "<" and the native lines with
    // ">".
    EXPECT_EQ(a, b) << "(< apktool route, > native):\n" << lineDiff(a, b);
}

TEST(ApkweldArscEdits, WhatTheNativeEditsRefuse) {
    // Each case is a one-edit script, the expected status and text the message must contain;
    // 4294967296 is one past the largest 32-bit unsigned value, and a missing value attribute is a
    // failure rather than an unsupported edit.
    expectOutcomes({
        {R"(<modify_xml_values type="string"><set_xml_value name="app_name" value="%d of %s" /></modify_xml_values>)",
         EditResult::Status::Unsupported, "\"%d of %s\""},
        {R"(<modify_xml_values type="bool"><set_xml_value name="is_apk" value="yes" /></modify_xml_values>)",
         EditResult::Status::Unsupported, "\"yes\""},
        {R"(<modify_xml_values type="integer"><set_xml_value name="splash_time" value="1.5" /></modify_xml_values>)",
         EditResult::Status::Unsupported, "\"1.5\""},
        {R"(<modify_xml_values type="integer"><set_xml_value name="splash_time" value="4294967296" /></modify_xml_values>)",
         EditResult::Status::Unsupported, "\"4294967296\""},
        {R"(<modify_xml_values type="color"><set_xml_value name="splash_color" value="red" /></modify_xml_values>)",
         EditResult::Status::Unsupported, "\"red\""},
        {R"(<modify_xml_values type="string"><set_xml_value name="app_name" /></modify_xml_values>)",
         EditResult::Status::Failed,
         "<set_xml_value name=\"app_name\"> needs the attribute value (line 3)"},
        {R"(<modify_xml_values type="string"><set_xml_value name="app_name" value="a&#1;b" /></modify_xml_values>)",
         EditResult::Status::Unsupported, "app_name"},
    });
}

// A pool string that two resources share stays as it is for the one not
// edited; the value edited points at a string of its own.
TEST(ApkweldArscEdits, SharedStringsStayShared) {
    // NativeResources starts from the base table, so the ids looked up below are the base's own.
    NativeResources native;
    ArscPackage &pkg = *native.table.app();
    std::uint32_t program = 0, files = 0;
    ASSERT_TRUE(pkg.findEntry(pkg.typeId("string"), "my_program", program));
    ASSERT_TRUE(pkg.findEntry(pkg.typeId("array"), "load_file_names", files));
    // Returns the entry for an id in the first type chunk of the named type.
    auto value = [&](const char *type, std::uint32_t id) {
        return pkg.types(pkg.typeId(type)).front()->entry(id);
    };
    // The string entry's data is a pool index, and in the base the first array item holds the same
    // index.
    const std::uint32_t shared = value("string", program)->value.data;
    ASSERT_EQ(value("array", files)->map.at(0).second.data, shared) << "aapt shares the string";
    // The pool size before the edit, so the check below can show the edit appended exactly one
    // string.
    const std::size_t before = native.table.strings().size();
    ASSERT_TRUE(native.apply(script(
        R"(<modify_xml_values type="string"><set_xml_value name="my_program" value="game.bas" /></modify_xml_values>)")));
    // The edited entry points at the new string while the array keeps the old index, whose text is
    // still "startup.bas".
    EXPECT_EQ(native.table.strings().size(), before + 1);
    EXPECT_EQ(native.table.strings().at(value("string", program)->value.data), "game.bas");
    EXPECT_EQ(value("array", files)->map.at(0).second.data, shared);
    EXPECT_EQ(native.table.strings().at(shared), "startup.bas");
}

} // namespace
