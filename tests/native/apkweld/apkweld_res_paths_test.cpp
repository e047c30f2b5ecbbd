// Files of res/ named by the paths apktool gives them, found through the
// resource table: the folder names of configurations, the parts of a path,
// and the files of the test base APK.
#include "apkweld_res_support.h"
#include "res/res_paths.h"

using namespace apkweld;
using namespace apkweld_res;

namespace {

TEST(ApkweldResPaths, ConfigurationsNameTheirFolders) {
    struct Case {
        std::vector<std::pair<std::size_t, std::uint8_t>> fields;
        const char *folder; // null: not named
    } cases[] = {
        {{}, ""},
        {{{14, 240}, {24, 4}}, "hdpi-v4"},
        {{{14, 0xfe}, {15, 0xff}, {24, 26}}, "anydpi-v26"},
        {{{14, 0xff}, {15, 0xff}}, "nodpi"},
        {{{14, 200}}, "200dpi"},
        {{{8, 'f'}, {9, 'r'}}, "fr"},
        {{{8, 'p'}, {9, 't'}, {10, 'B'}, {11, 'R'}, {14, 160}}, "pt-rBR-mdpi"},
        {{{28, 0x80}, {30, 100}, {31, 2}, {24, 17}}, "ldrtl-sw612dp-v17"},
        {{{32, 0x20}, {33, 0x03}, {34, 0x58}, {35, 0x02}}, "w800dp-h600dp"},
        {{{28, 0x24}}, "xlarge-long"},
        {{{48, 0x02}, {49, 0x0a}}, "round-widecg-highdr"},
        {{{12, 2}, {29, 0x24}, {14, 0x2c}, {15, 1}}, "land-television-night-300dpi"},
        {{{13, 3}, {18, 0x09}, {16, 2}, {17, 2}}, "finger-keysexposed-qwerty-navhidden-dpad"},
        {{{20, 0x20}, {21, 0x03}, {22, 0xe0}, {23, 0x01}}, "800x480"},
        {{{4, 0x36}, {5, 0x01}}, nullptr},                       // a mobile country code
        {{{8, 0x80 | 'a'}, {9, 'b'}}, nullptr},                  // a three-letter language
        {{{36, 'L'}, {37, 'a'}, {38, 't'}, {39, 'n'}}, nullptr}, // a script
        {{{20, 0x20}}, nullptr},                                 // a width without a height
        {{{29, 0x01}}, nullptr},                                 // the normal ui mode, unnamed
        {{{63, 1}}, nullptr},                                    // a field beyond those known
    };
    for (const auto &c : cases) {
        std::string folder;
        const bool named = configQualifiers(synth::config(c.fields), folder);
        EXPECT_EQ(named, c.folder != nullptr) << folder;
        if (c.folder) {
            EXPECT_EQ(folder, c.folder);
        }
    }
}

TEST(ApkweldResPaths, PathsSplitAsApktoolNamesThem) {
    struct Case {
        const char *path, *folder, *name, *extension;
    } cases[] = {
        {"res/drawable/splash.png", "drawable", "splash", ".png"},
        {"res/drawable/splash.", "drawable", "splash", "."},
        {"res/drawable-hdpi/frame.9.png", "drawable-hdpi", "frame", ".9.png"},
        {"res/raw/notes", "raw", "notes", ""},
        {"res/mipmap-xxxhdpi-v4/Icon.PNG", "mipmap-xxxhdpi-v4", "Icon", ".png"},
        {"res/a/b/c.png", nullptr, nullptr, nullptr},
        {"assets/x.png", nullptr, nullptr, nullptr},
        {"res//x.png", nullptr, nullptr, nullptr},
        {"res/drawable/.png", nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        std::string folder, name, extension;
        const bool ok = splitApktoolPath(c.path, folder, name, extension);
        EXPECT_EQ(ok, c.folder != nullptr) << c.path;
        if (!ok || !c.folder) continue;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

TEST(ApkweldResPaths, FilesOfTheBaseApkAreFoundThroughTheTable) {
    ArscTable table;
    ASSERT_TRUE(ArscTable::read(baseEntry("resources.arsc"), table));
    struct Case {
        const char *path, *apkPath; // null: not found
    } cases[] = {
        {"res/drawable/splash.png", "res/drawable/splash.png"},
        {"res/drawable/splash.jpg", "res/drawable/splash.png"}, // a new type of picture
        {"res/mipmap-hdpi-v4/ic_launcher.png", "res/mipmap-hdpi-v4/ic_launcher.png"},
        {"res/mipmap-xxxhdpi-v4/ic_launcher.webp", "res/mipmap-xxxhdpi-v4/ic_launcher.png"},
        {"res/xml/settings.xml", "res/xml/settings.xml"},
        {"res/mipmap-hdpi/ic_launcher.png", nullptr}, // apktool's folder has -v4
        {"res/drawable/other.png", nullptr},
        {"res/layout/splash.xml", nullptr},
        {"res/values/strings.xml", nullptr},
        {"res/string/app_name.txt", nullptr}, // a value, not a file
    };
    for (const auto &c : cases) {
        ResFile f;
        const bool found = findResourceFile(table, c.path, f);
        EXPECT_EQ(found, c.apkPath != nullptr) << c.path;
        if (found && c.apkPath) {
            EXPECT_EQ(f.apkPath, c.apkPath) << c.path;
        }
    }
    // The launcher icon at every density the base carries.
    std::vector<std::string> folders;
    for (const ResFile &f : resourceFiles(table, 0x7f030000)) {
        folders.push_back(f.folder);
        EXPECT_EQ(f.apkPath, "res/" + f.folder + "/ic_launcher.png");
        EXPECT_EQ(f.name, "ic_launcher");
    }
    EXPECT_EQ(folders,
              (std::vector<std::string>{"mipmap-mdpi-v4", "mipmap-hdpi-v4", "mipmap-xhdpi-v4",
                                        "mipmap-xxhdpi-v4", "mipmap-xxxhdpi-v4"}));
}

// A file whose type changes keeps its resource: the value points at the
// new path, and the old path's string stays for whatever shares it.
TEST(ApkweldResPaths, AFilePointsAtItsNewPath) {
    ArscTable table;
    ASSERT_TRUE(ArscTable::read(baseEntry("resources.arsc"), table));
    ResFile f;
    ASSERT_TRUE(findResourceFile(table, "res/drawable/splash.jpg", f));
    std::string error;
    ASSERT_TRUE(table.setFilePath(*f.type, f.entryId, "res/drawable/splash.jpg", error)) << error;
    ArscTable back;
    ASSERT_TRUE(ArscTable::read(table.write(), back));
    ResFile again;
    ASSERT_TRUE(findResourceFile(back, "res/drawable/splash.png", again));
    EXPECT_EQ(again.apkPath, "res/drawable/splash.jpg");
    EXPECT_GE(back.strings().find("res/drawable/splash.png"), 0);
}

} // namespace
