/*
 * Exercises project files: resetProject defaults, the fixed-layout app and console field blocks,
 * and saving and loading a .nuv file. The hand-built files follow the layout the tests assume.
 * That layout is a little-endian connection kind, then a list count (-1 for no list), then each
 * string with a 16-bit length, then a version byte, then the app block and the 569-byte console
 * block. The fixture loads into one Project, so a test can see what a failed load leaves behind.
 * The keystore password is checked apart, since it is stored in a protected form and not in the
 * clear.
 */
#include "project/project_file.h"

#include "project/password_field.h"
#include "native/project/scratch_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tansy {
namespace {

using projecttest::ScratchHome;

// Byte offset of the 260-byte password field inside the app block. Byte-for-byte comparisons skip
// this field because it does not round-trip raw.
constexpr size_t kPasswordAt = ProjectApp::keystorePassword.offset;

// Writes the value low byte first, so -1 becomes FF FF FF FF and 1 becomes 01 00 00 00.
void appendLong(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string bytesOf(const uint8_t* data, size_t n) {
    return std::string(reinterpret_cast<const char*>(data), n);
}

// Block contents that differ from every new-project value, with bytes after
// the terminators, so a lost or shifted byte shows.
template <size_t N> void fillPattern(FieldBlock<N>& block, uint8_t seed) {
    // (i * 7 + seed) % 251 + 1 lies between 1 and 251, so no byte is ever zero and none reads as a
    // terminator. With seed 3, bytes 0 and 1 are 4 and 11.
    for (size_t i = 0; i < N; ++i)
        block.bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251 + 1);
}

// A project file built by hand: connectionKind, the list, the version byte
// and the block bytes as given.
std::string handMadeFile(int32_t kind, int32_t count, const std::vector<std::string>& strings,
                         uint8_t version, const std::string& blocks) {
    // count is written as given, independent of strings, so tests can claim more entries than
    // follow. Lengths here are only the 16-bit form.
    std::string out;
    appendLong(out, static_cast<uint32_t>(kind));
    appendLong(out, static_cast<uint32_t>(count));
    for (const std::string& s : strings) {
        out += static_cast<char>(s.size() & 0xFF);
        out += static_cast<char>(s.size() >> 8);
        out += s;
    }
    out += static_cast<char>(version);
    return out + blocks;
}

class ProjectFileTest : public ::testing::Test {
  protected:
    // Overwrites p.nuv each call and loads it into the shared loaded project.
    bool loadBytes(const std::string& bytes) {
        folder.write("p.nuv", bytes);
        return loadProject(loaded, folder.path("p.nuv"));
    }

    ScratchHome folder;
    Project loaded;
};

// The fields are filled with non-default values first, so resetProject must overwrite each one.
// connectionKind keeps the kConnectionUsb value set above, which reads as 3. projectFiles goes
// back to absent.
TEST_F(ProjectFileTest, NewProjectHasItsDefaults) {
    Project p;
    p.connectionKind = kConnectionUsb;
    p.projectFiles = std::vector<std::string>{"1x"};
    fillPattern(p.app, 1);
    fillPattern(p.console, 2);
    resetProject(p);

    const ProjectApp& a = p.app;
    EXPECT_EQ(p.connectionKind, 3);
    EXPECT_FALSE(p.projectFiles.has_value());
    EXPECT_FALSE(p.sourceAnalysed);
    EXPECT_EQ(a.text(ProjectApp::appName), "");
    EXPECT_EQ(a.text(ProjectApp::loadingMessage), "Standby for initial file loading.");
    EXPECT_EQ(a.text(ProjectApp::progressMarker), ".");
    EXPECT_EQ(a.text(ProjectApp::splashColor), "FFFFFF");
    EXPECT_EQ(a.value(ProjectApp::splashDisplay), 1);
    EXPECT_EQ(a.value(ProjectApp::splashTime), 1500);
    EXPECT_EQ(a.value(ProjectApp::advancedSettings), 0);
    // Only the first permission row is on by default.
    EXPECT_EQ(a.value(ProjectApp::permission(0)), 1);
    for (int row = 1; row < kPermissionCount; ++row)
        EXPECT_EQ(a.value(ProjectApp::permission(row)), 0);
    // Bytes after the terminators are cleared too.
    EXPECT_EQ(a.bytes[ProjectApp::appName.offset + 100], 0);

    const ProjectConsole& c = p.console;
    EXPECT_EQ(c.text(ProjectConsole::fontColor), "0xff000000");
    EXPECT_EQ(c.text(ProjectConsole::backgroundColor), "0xffffffff");
    EXPECT_EQ(c.text(ProjectConsole::emptyColor), "0xff006478");
    EXPECT_EQ(c.value(ProjectConsole::fontSize), 2);
    EXPECT_EQ(c.value(ProjectConsole::fontTypeface), 1);
    EXPECT_EQ(c.value(ProjectConsole::screenOrientation), 1);
    EXPECT_EQ(c.value(ProjectConsole::linedConsole), 1);
    EXPECT_EQ(c.text(ProjectConsole::consoleTitle), "");
}

// versionName holds at most 10 characters, so 13 are cut to 10. Reading stops at an embedded NUL.
TEST(ProjectFields, TextFieldsCutAndKeepTheirTail) {
    ProjectApp app;
    app.setText(ProjectApp::versionName, "1234567890123");
    EXPECT_EQ(app.text(ProjectApp::versionName), "1234567890");
    app.setText(ProjectApp::versionName, std::string("1.2\0zz", 6));
    EXPECT_EQ(app.text(ProjectApp::versionName), "1.2");
    // The bytes after the new terminator still hold the longer value.
    EXPECT_EQ(bytesOf(app.bytes.data() + ProjectApp::versionName.offset, 11),
              std::string("1.2\0"
                          "567890\0",
                          11));
    // splashTime sits at app offset 2756 as a little-endian 32-bit value, so -2 is stored as FE FF
    // FF FF.
    app.setValue(ProjectApp::splashTime, -2);
    EXPECT_EQ(bytesOf(app.bytes.data() + 2756, 4), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(app.value(ProjectApp::splashTime), -2);
}

// The patterns make any shifted or dropped byte show. The password field is compared apart,
// because it comes back as bare text rather than the raw pattern. Saving to "Game" writes
// "Game.nuv", and loading marks sourceAnalysed.
TEST_F(ProjectFileTest, BothBlocksRoundTripByteForByte) {
    Project p;
    resetProject(p);
    fillPattern(p.app, 3);
    fillPattern(p.console, 4);
    p.app.setText(ProjectApp::keystorePassword, "Secret_1$#");
    p.connectionKind = kConnectionWifi;
    p.projectFiles = std::vector<std::string>{"0nuv-basic/source/game.bas", "1nuv-basic/data/",
                                              "1nuv-basic/data/a b.png", ""};
    ASSERT_TRUE(saveProject(p, folder.path("Game")));
    ASSERT_TRUE(folder.exists("Game.nuv"));
    EXPECT_FALSE(folder.exists("Game.nuv.tmp"));

    ASSERT_TRUE(loadProject(loaded, folder.path("Game")));
    EXPECT_TRUE(loaded.sourceAnalysed);
    EXPECT_EQ(loaded.connectionKind, 2);
    EXPECT_EQ(loaded.projectFiles, p.projectFiles);
    EXPECT_EQ(loaded.console.bytes, p.console.bytes);
    EXPECT_EQ(bytesOf(loaded.app.bytes.data(), kPasswordAt),
              bytesOf(p.app.bytes.data(), kPasswordAt));
    EXPECT_EQ(
        bytesOf(loaded.app.bytes.data() + kPasswordAt + 260, ProjectApp::kSize - kPasswordAt - 260),
        bytesOf(p.app.bytes.data() + kPasswordAt + 260, ProjectApp::kSize - kPasswordAt - 260));
    // The password comes back bare: its text, then zeros.
    EXPECT_EQ(bytesOf(loaded.app.bytes.data() + kPasswordAt, 260),
              "Secret_1$#" + std::string(250, '\0'));
}

// A reset project has no list, so the count is FF FF FF FF and the version byte 3 follows at once.
// The size is 8 + 1 + 2760 + 569 = 3338. An empty list instead writes a count of 0.
TEST_F(ProjectFileTest, AbsentAndEmptyListsStayApart) {
    Project p;
    resetProject(p);
    std::string bytes = projectFileBytes(p);
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x01\0\0\0\xFF\xFF\xFF\xFF\x03", 9));
    EXPECT_EQ(bytes.size(), 8u + 1 + 2760 + 569);
    ASSERT_TRUE(loadBytes(bytes));
    EXPECT_FALSE(loaded.projectFiles.has_value());

    p.projectFiles.emplace();
    bytes = projectFileBytes(p);
    EXPECT_EQ(bytes.substr(4, 5), std::string("\0\0\0\0\x03", 5));
    ASSERT_TRUE(loadBytes(bytes));
    ASSERT_TRUE(loaded.projectFiles.has_value());
    EXPECT_TRUE(loaded.projectFiles->empty());
}

// 65534 still fits the 16-bit length FE FF. 65535 is written as an FF FF escape followed by a
// 32-bit length, FF FF 00 00. That is why the six bytes at the second string read FF FF FF FF 00
// 00.
TEST_F(ProjectFileTest, LongStringsUseTheWideLength) {
    Project p;
    resetProject(p);
    const std::string longest16(65534, 'a'), wide(65535, 'b'), wider(70000, 'c');
    p.projectFiles = std::vector<std::string>{longest16, wide, wider, "1x"};
    const std::string bytes = projectFileBytes(p);
    EXPECT_EQ(bytes.substr(8, 2), "\xFE\xFF");
    const size_t second = 8 + 2 + 65534;
    EXPECT_EQ(bytes.substr(second, 6), std::string("\xFF\xFF\xFF\xFF\0\0", 6));
    ASSERT_TRUE(loadBytes(bytes));
    EXPECT_EQ(loaded.projectFiles, p.projectFiles);
}

// Version 3 carries 2760 app bytes, version 2 carries 2756 and version 1 carries 2752. A field
// past the end of an older block takes its new-project value: splashTime becomes 1500 before
// version 3, and encryptSources becomes 0 in version 1.
TEST_F(ProjectFileTest, OlderVersionsLoadWithTheLaterFieldsDefaulted) {
    ProjectApp app;
    ProjectConsole console;
    fillPattern(app, 5);
    fillPattern(console, 6);
    const std::string appBytes = bytesOf(app.bytes.data(), 2760);
    const std::string consoleBytes = bytesOf(console.bytes.data(), 569);
    const std::vector<std::string> files = {"1nuv-basic/data/x.txt"};
    struct Case {
        uint8_t version;
        size_t appSize;
        int32_t encryptSources;
    } cases[] = {
        {3, 2760, app.value(ProjectApp::encryptSources)},
        {2, 2756, app.value(ProjectApp::encryptSources)},
        {1, 2752, 0},
    };
    for (const Case& c : cases) {
        // Exactly as long as the version needs: 8 + list + 1 + blocks.
        const std::string file =
            handMadeFile(3, 1, files, c.version, appBytes.substr(0, c.appSize) + consoleBytes);
        ASSERT_TRUE(loadBytes(file)) << int(c.version);
        EXPECT_EQ(loaded.connectionKind, 3);
        EXPECT_EQ(loaded.projectFiles, files);
        EXPECT_EQ(loaded.console.bytes, console.bytes) << int(c.version);
        EXPECT_EQ(bytesOf(loaded.app.bytes.data(), kPasswordAt), appBytes.substr(0, kPasswordAt));
        EXPECT_EQ(bytesOf(loaded.app.bytes.data() + 2080, 2752 - 2080),
                  appBytes.substr(2080, 2752 - 2080));
        EXPECT_EQ(loaded.app.value(ProjectApp::encryptSources), c.encryptSources) << int(c.version);
        EXPECT_EQ(loaded.app.value(ProjectApp::splashTime),
                  c.version == 3 ? app.value(ProjectApp::splashTime) : 1500);

        // Without a list the size check is exact: one byte less is refused.
        const std::string bare =
            handMadeFile(3, -1, {}, c.version, appBytes.substr(0, c.appSize) + consoleBytes);
        EXPECT_TRUE(loadBytes(bare)) << int(c.version);
        EXPECT_FALSE(loadBytes(bare.substr(0, bare.size() - 1))) << int(c.version);
    }
}

// Version 4 is unknown. The load still succeeds and keeps the connection kind and the list, but
// both blocks keep their reset contents.
TEST_F(ProjectFileTest, AnUnknownVersionKeepsNewProjectBlocks) {
    ProjectApp app;
    fillPattern(app, 7);
    const std::string file = handMadeFile(2, 2, {"1a", "0b/"}, 4, bytesOf(app.bytes.data(), 2760));
    ASSERT_TRUE(loadBytes(file));
    Project fresh;
    resetProject(fresh);
    EXPECT_EQ(loaded.app.bytes, fresh.app.bytes);
    EXPECT_EQ(loaded.console.bytes, fresh.console.bytes);
    EXPECT_EQ(loaded.connectionKind, 2);
    EXPECT_EQ(loaded.projectFiles, (std::vector<std::string>{"1a", "0b/"}));
    EXPECT_TRUE(loaded.sourceAnalysed);
}

// 3329 is 2760 + 569, the two blocks at version 3. After each refusal the app block must equal a
// fresh reset, and sourceAnalysed must still be set.
TEST_F(ProjectFileTest, ShortAndBrokenFilesAreRefused) {
    Project fresh;
    resetProject(fresh);
    const std::string blocks(3329, '\0');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"seven bytes", std::string("\x01\0\0\0\xFF\xFF\xFF", 7)},
        {"no version byte", std::string("\x01\0\0\0\xFF\xFF\xFF\xFF", 8)},
        {"count beyond the size", handMadeFile(1, 100, {}, 3, "")},
        {"string beyond the end", handMadeFile(1, 1, {}, 3, "") + "\x10"},
        {"wide length beyond the end", handMadeFile(1, 2, {}, 0, "").substr(0, 8) +
                                           std::string("\xFF\xFF\xF0\xFF\xFF\xFF", 6) + blocks},
        {"version 3 one byte short", handMadeFile(1, -1, {}, 3, blocks.substr(1))},
    };
    for (const Case& c : cases) {
        loaded.projectFiles = std::vector<std::string>{"stale"};
        EXPECT_FALSE(loadBytes(c.bytes)) << c.what;
        EXPECT_EQ(loaded.app.bytes, fresh.app.bytes) << c.what;
        EXPECT_TRUE(loaded.sourceAnalysed) << c.what;
    }
    // A path with no file on disk is refused too.
    EXPECT_FALSE(loadProject(loaded, folder.path("missing")));
}

TEST_F(ProjectFileTest, AShortReadEndsInZeros) {
    // The size check counts one byte per list element; a list of one empty
    // string takes two, so the last console byte lies past the end.
    ProjectConsole console;
    fillPattern(console, 8);
    // The size check expects 8 + 1 + 1 + 3329 = 3339 bytes, and the file is exactly that. The real
    // read, though, spends two bytes on the empty string and runs out one byte before the
    // console's byte 568.
    const std::string file =
        handMadeFile(1, 1, {""}, 3, std::string(2760, 'x') + bytesOf(console.bytes.data(), 568));
    ASSERT_EQ(file.size(), 8u + 1 + 3330);
    ASSERT_TRUE(loadBytes(file));
    EXPECT_EQ(bytesOf(loaded.console.bytes.data(), 568), bytesOf(console.bytes.data(), 568));
    EXPECT_EQ(loaded.console.bytes[568], 0);
}

// Each input is written fresh, and after loading both its content and its write time must be
// unchanged, whether the load succeeds or fails.
TEST_F(ProjectFileTest, LoadingNeverChangesTheFile) {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::keystorePassword, "plain");
    const std::string good = projectFileBytes(p);
    for (const std::string& bytes : {good, good.substr(0, 100), std::string("\x01\0\0", 3),
                                     handMadeFile(1, 1, {}, 3, "") + "\xFF"}) {
        folder.write("p.nuv", bytes);
        const auto stamp = std::filesystem::last_write_time(folder.path("p.nuv"));
        loadProject(loaded, folder.path("p.nuv"));
        EXPECT_EQ(folder.read("p.nuv"), bytes);
        EXPECT_EQ(std::filesystem::last_write_time(folder.path("p.nuv")), stamp);
    }
}

// The extension test ignores case and looks only at the end of the name. So "Game.nuv.bak" still
// gains ".nuv", and ".nuv" on its own counts as already complete.
TEST(ProjectPath, NuvIsAppendedUnlessPresentInAnyCase) {
    struct Case {
        const char* path;
        const char* completed;
    } cases[] = {
        {"C:\\Home\\Game", "C:\\Home\\Game.nuv"},
        {"C:\\Home\\Game.NUV", "C:\\Home\\Game.NUV"},
        {"Game.Nuv", "Game.Nuv"},
        {"Game.nuv.bak", "Game.nuv.bak.nuv"},
        {"", ".nuv"},
        {"nuv", "nuv.nuv"},
        {".nuv", ".nuv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completeProjectPath(c.path), c.completed) << c.path;
}

// An uppercase extension is kept, so the save and the load both use Big.NUV itself.
TEST_F(ProjectFileTest, CapitalExtensionNamesTheFileItself) {
    Project p;
    resetProject(p);
    p.connectionKind = kConnectionUsb;
    ASSERT_TRUE(saveProject(p, folder.path("Big.NUV")));
    EXPECT_TRUE(folder.exists("Big.NUV"));
    EXPECT_FALSE(folder.exists("Big.NUV.nuv"));
    ASSERT_TRUE(loadProject(loaded, folder.path("Big.NUV")));
    EXPECT_EQ(loaded.connectionKind, 3);
}

// The save writes "<name>.tmp" first. A folder at that name makes the save fail, and the existing
// file must still hold its earlier bytes.
TEST_F(ProjectFileTest, AFailedSaveKeepsTheOldFile) {
    Project p;
    resetProject(p);
    ASSERT_TRUE(saveProject(p, folder.path("Game.nuv")));
    const std::string before = folder.read("Game.nuv");

    // The temporary file cannot be created: a folder holds its name.
    std::filesystem::create_directory(folder.path("Game.nuv.tmp"));
    p.connectionKind = kConnectionUsb;
    EXPECT_FALSE(saveProject(p, folder.path("Game.nuv")));
    EXPECT_EQ(folder.read("Game.nuv"), before);

    std::filesystem::remove(folder.path("Game.nuv.tmp"));
    EXPECT_TRUE(saveProject(p, folder.path("Game.nuv")));
    EXPECT_NE(folder.read("Game.nuv"), before);
    EXPECT_FALSE(folder.exists("Game.nuv.tmp"));
}

//--- the keystore password in the file ------------------------------------

TEST_F(ProjectFileTest, ThePasswordIsNeverWrittenInTheClear) {
    // The field starts at 9 + kPasswordAt: eight header bytes, the version byte, and no list
    // strings. Its first byte 0x01 marks the protected form. Neither the current password nor the
    // stale tail of the longer one may appear in it.
    Project p;
    resetProject(p);
    // A longer password typed first leaves its tail after the terminator.
    p.app.setText(ProjectApp::keystorePassword, "LongerFirstSecret");
    p.app.setText(ProjectApp::keystorePassword, "pw_42");
    const std::string bytes = projectFileBytes(p);
    const std::string field = bytes.substr(9 + kPasswordAt, 260);
    EXPECT_EQ(field.find("pw_42"), std::string::npos);
    EXPECT_EQ(field.find("Secret"), std::string::npos);
    EXPECT_EQ(field[0], '\x01');
    ASSERT_TRUE(loadBytes(bytes));
    EXPECT_EQ(loaded.app.text(ProjectApp::keystorePassword), "pw_42");
}

// A version 2 file with a plain password still loads. The byte after the terminator of
// "oldClear$1" (10 characters), which the pattern had filled, reads back as 0.
TEST_F(ProjectFileTest, AClearPasswordFromAnOlderFileStillLoads) {
    ProjectApp app;
    fillPattern(app, 9);
    app.setText(ProjectApp::keystorePassword, "oldClear$1");
    ProjectConsole console;
    const std::string file = handMadeFile(
        1, -1, {}, 2, bytesOf(app.bytes.data(), 2756) + bytesOf(console.bytes.data(), 569));
    ASSERT_TRUE(loadBytes(file));
    EXPECT_EQ(loaded.app.text(ProjectApp::keystorePassword), "oldClear$1");
    EXPECT_EQ(loaded.app.bytes[kPasswordAt + 11], 0);
}

// Every length from 1 up to the maximum is tried, with the characters rotated through the allowed
// set. Each protected field must start with 0x01 and decode to the same password.
TEST(PasswordField, EveryAcceptedPasswordFitsAndComesBack) {
    const std::string allowed = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$#";
    for (size_t length = 1; length <= kMaxKeystorePasswordLength; ++length) {
        std::string password;
        for (size_t i = 0; i < length; ++i)
            password += allowed[(i * 13 + length) % allowed.size()];
        const PasswordField field = protectedPasswordField(password);
        EXPECT_EQ(field[0], 0x01) << length;
        EXPECT_EQ(passwordFromField(field), password) << length;
    }
}

TEST(PasswordField, EmptyTooLongAndForeignFields) {
    EXPECT_EQ(protectedPasswordField(""), PasswordField{});
    // Too long for the field once protected: left out rather than written
    // in the clear.
    const PasswordField tooLong = protectedPasswordField(std::string(40, 'a'));
    EXPECT_EQ(tooLong, PasswordField{});
    EXPECT_EQ(passwordFromField(tooLong), "");

    // A protected field this user cannot open gives no password.
    PasswordField foreign{};
    foreign[0] = 0x01;
    foreign[1] = 20;
    foreign[3] = 'x';
    EXPECT_EQ(passwordFromField(foreign), "");
    foreign[1] = 0xFF; // claims more room than the field has
    EXPECT_EQ(passwordFromField(foreign), "");

    // A field without the marker is read as plain text. With no terminator at all, all 260 bytes
    // come back.
    PasswordField clear{};
    for (size_t i = 0; i < clear.size(); ++i)
        clear[i] = 'k';
    EXPECT_EQ(passwordFromField(clear), std::string(260, 'k'));
}

} // namespace
} // namespace tansy
