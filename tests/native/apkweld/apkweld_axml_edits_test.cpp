// The script's edits of the manifest and of res/xml files on binary XML:
// what aapt shows of the files they write is what it shows of the files
// the apktool route builds for the same script, and what the native edits
// cannot do as that route would is refused as unsupported.
#include "apkweld_res_support.h"
#include "native/axml_edits.h"
#include "apktool/xml_doc.h"

#include <rapidxml/rapidxml.hpp>

using namespace apkweld;
using namespace apkweld_res;

namespace {

// Everything the wizard's scripts do to these files, with the awkward
// values: new attributes that sort between the file's own, strings that
// look like references, numbers of both kinds, a duplicate permission,
// tags that match nothing.
const char *kEdits = R"(
    <modify_manifest>
        <set_attribute_value tag="manifest" attribute="android:versionName" value="2.5 beta" />
        <set_attribute_value tag="manifest" attribute="android:versionCode" value="0042" />
        <reset_permissions />
        <add_permission name="CAMERA" />
        <add_permission name="INTERNET" />
        <add_permission name="CAMERA" />
        <add_permission name="com.example.permission.X" />
        <remove_tag tag="intent-filter" contains='android:pathPattern=".*\\.bas"' />
        <remove_tag tag="activity" contains='android:name="LauncherShortcuts' />
        <remove_tag tag="activity-alias" contains='android:name="CreateShortcuts' />
        <remove_tag tag="service" contains="x" />
        <set_attribute_value tag='receiver android:name=".BootUpReceiver"' attribute="android:enabled" value="true" />
        <set_attribute_value tag='activity android:name=".Basic"' attribute="android:label" value="@x label" />
        <set_attribute_value tag="application" attribute="android:debuggable" value="false" />
        <set_attribute_value tag="action" attribute="android:name" value="com.example.ACTION_GO" />
    </modify_manifest>
    <modify_xml source="res/xml/settings.xml">
        <set_attribute_value tag='android:key="empty_color_pref"' attribute="android:defaultValue" value="line" />
        <set_attribute_value tag='android:key="lined_console"' attribute="android:defaultValue" value="false" />
        <set_attribute_value tag='android:key="font_pref"' attribute="android:defaultValue" value="Large" />
        <set_attribute_value tag='android:key="so_pref"' attribute="android:defaultValue" value="3" />
        <set_attribute_value tag='android:key="es_pref"' attribute="android:defaultValue" value="0x1F" />
        <set_attribute_value tag='android:key="gr_accel"' attribute="android:defaultValue" value="TRUE" />
        <set_attribute_value tag='android:key="console_menu"' attribute="android:defaultValue" value="-12" />
        <set_attribute_value tag='android:key="csf_pref"' attribute="android:defaultValue" value="  two  spaces " />
        <set_attribute_value tag="EditTextPreference" attribute="android:summary" value="é &amp; &lt;ok&gt; &quot;q&quot; it's" />
        <set_attribute_value tag="CheckBoxPreference" attribute="android:persistent" value="true" />
    </modify_xml>
    <change_package old="com.nuv.basic" new="com.example.game" />)";

TEST(ApkweldAxmlEdits, AaptSeesWhatTheApktoolRouteBuilds) {
    TempFolder work;
    const auto [ours, theirs] = bothRoutes(script(kEdits), work.path);
    ASSERT_FALSE(ours.empty());
    for (const char *file : {"AndroidManifest.xml", "res/xml/settings.xml"}) {
        const std::string a = xmltree(theirs, file), b = xmltree(ours, file);
        EXPECT_EQ(a, b) << file << " (< apktool route, > native):\n" << lineDiff(a, b);
    }
}

// The text apktool writes for every element of the decoded manifest, which
// remove_tag matches, is what the native engine works out from the binary.
TEST(ApkweldAxmlEdits, ElementTextIsApktoolsText) {
    NativeResources native;
    XmlFile decoded;
    std::string error;
    ASSERT_TRUE(decoded.load(decodedBase() / "AndroidManifest.xml", error)) << error;
    ApktoolText text(native.manifest, &native.table, true);
    // Walks both trees side by side, below the root.
    int compared = 0;
    auto walk = [&](auto &self, XmlNode *x, const AxmlNode &b) -> void {
        std::vector<const AxmlNode *> kids;
        for (const auto &c : b.children)
            if (c->kind == AxmlNode::Kind::Element && !text.hidden(*c)) kids.push_back(c.get());
        size_t i = 0;
        for (auto *c = x->first_node(); c; c = c->next_sibling()) {
            if (c->type() != rapidxml::node_element) continue;
            ASSERT_LT(i, kids.size()) << XmlFile::elementText(c);
            std::string ours;
            EXPECT_TRUE(text.element(*kids[i], ours));
            EXPECT_EQ(ours, XmlFile::elementText(c));
            ++compared;
            self(self, c, *kids[i]);
            ++i;
        }
        EXPECT_EQ(i, kids.size());
    };
    walk(walk, decoded.root(), *native.manifest.rootElement());
    EXPECT_GT(compared, 20);
}

TEST(ApkweldAxmlEdits, WhatTheNativeEditsRefuse) {
    expectOutcomes({
        {R"(<modify_manifest><set_attribute_value tag="activity" attribute="android:screenOrientation" value="portrait" /></modify_manifest>)",
         EditResult::Status::Unsupported, "android:screenOrientation"},
        {R"(<modify_xml source="res/xml/settings.xml"><set_attribute_value tag="EditTextPreference" attribute="android:defaultValue" value="1.5" /></modify_xml>)",
         EditResult::Status::Unsupported, "\"1.5\""},
        {R"(<modify_xml source="res/xml/settings.xml"><set_attribute_value tag="EditTextPreference" attribute="android:defaultValue" value="a\b" /></modify_xml>)",
         EditResult::Status::Unsupported, "a\\b"},
        {R"(<modify_xml source="res/xml/settings.xml"><set_attribute_value tag="EditTextPreference" attribute="app:mode" value="x" /></modify_xml>)",
         EditResult::Status::Unsupported, "app:mode"},
        {R"(<modify_xml source="res/xml/settings.xml"><set_attribute_value tag='android:key="nothing"' attribute="android:defaultValue" value="x" /></modify_xml>)",
         EditResult::Status::Failed,
         "No element matches android:key=\"nothing\" in res/xml/settings.xml (line 3)"},
        {R"(<modify_manifest><set_attribute_value tag="manifest" attribute="android:versionCode" value="12a" /></modify_manifest>)",
         EditResult::Status::Failed,
         "Version code \"12a\" is not a whole number (up to 9 digits) (line 3)"},
        {R"(<modify_manifest><add_permission name="bad name" /></modify_manifest>)",
         EditResult::Status::Failed, "Permission name \"bad name\" is not valid (line 3)"},
        {R"(<change_package old="com.other" new="com.example.game" />)", EditResult::Status::Failed,
         "The base APK's package is com.nuv.basic, not com.other (line 3)"},
        {R"(<change_package old="com.nuv.basic" new="com.3d.game" />)", EditResult::Status::Failed,
         "each part must start with a letter (line 3)"},
    });
}

// The manifest keeps its UTF-16 pool and settings.xml its UTF-8 one; the
// attribute names with a resource id stay first and match the map, and
// every element's attributes stay sorted by id.
TEST(ApkweldAxmlEdits, FilesKeepTheirShape) {
    NativeResources native;
    ASSERT_TRUE(native.apply(script(kEdits)));
    for (const auto &[name, bytes] : native.entries()) {
        if (name == "resources.arsc") continue;
        AxmlDocument doc;
        ASSERT_TRUE(AxmlDocument::read(bytes, doc)) << name;
        EXPECT_EQ(doc.pool().utf8(), name != "AndroidManifest.xml") << name;
        const auto &map = doc.resourceMap();
        for (size_t i = 0; i < map.size(); ++i)
            EXPECT_NE(map[i], 0u) << name << " " << i;
        auto check = [&](auto &self, const AxmlNode &n) -> void {
            std::uint32_t last = 0;
            bool named = true;
            for (const auto &a : n.attributes) {
                const std::uint32_t id = doc.resourceId(a.name);
                if (id == 0) {
                    named = false;
                    // A name without an id lies outside the mapped part.
                    EXPECT_GE(a.name, map.size()) << doc.string(a.name);
                    continue;
                }
                EXPECT_TRUE(named) << "an attribute with an id after one without";
                EXPECT_GT(id, last) << doc.string(a.name);
                last = id;
            }
            for (const auto &c : n.children)
                self(self, *c);
        };
        for (const auto &n : doc.roots())
            check(check, *n);
    }
}

} // namespace
