#include "project/certificates.h"

#include "device/command_runner.h"
#include "native/device/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tansy {
namespace {

TEST(Credentials, ChecksRunInOrder) {
    using V = CredentialsVerdict;
    struct Case {
        const char* alias;
        const char* password;
        const char* confirmation;
        V verdict;
    } cases[] = {
        {"", "abc", "abc", V::kEmpty},
        {"me", "", "", V::kEmpty},
        {"me", "abc", "", V::kEmpty},
        {"me", "abc", "abd", V::kPasswordsDiffer},
        {"me", "ABC", "abc", V::kPasswordsDiffer}, // exact comparison
        {"me", "a b", "a b", V::kBadCharacters},
        {"me", "a-b", "a-b", V::kBadCharacters},
        {"me", "Ab_$#09z", "Ab_$#09z", V::kAccepted},
        {"my key", "secret", "secret", V::kAccepted},
        {"me", "abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz01234", V::kAccepted},
        {"me", "abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345", V::kTooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkCredentials(c.alias, c.password, c.confirmation), c.verdict) << c.password;
}

TEST(Identity, SamplesFillOnlyEmptyTextsAndEmptiedFieldsKeepTheirValue) {
    KeystoreIdentity id;
    id.texts[5] = "FR";
    fillIdentitySamples(id);
    EXPECT_EQ(id.texts[0], "Sample Name");
    EXPECT_EQ(id.texts[1], "Sample Company Inc.");
    EXPECT_EQ(id.texts[5], "FR");
    applyIdentityFields(id, {"  Ann Lee ", "", "R&D", "   ", "Vaud", "CH"});
    EXPECT_EQ(id.texts[0], "Ann Lee");
    EXPECT_EQ(id.texts[1], "Sample Company Inc.");
    EXPECT_EQ(id.texts[3], "Palo Alto");
    EXPECT_EQ(distinguishedName(id),
              "CN=Ann Lee, OU=R&D, O=Sample Company Inc., L=Palo Alto, S=Vaud, C=CH");
    id.texts[0] = "Ann \"The\" Lee";
    EXPECT_EQ(distinguishedName(id).substr(0, 15), "CN=Ann The Lee,");
}

TEST(KeytoolCommands, PasswordsComeFromTheEnvironment) {
    KeystoreIdentity id;
    fillIdentitySamples(id);
    const CommandLine test = keystoreTestCommand("my key");
    EXPECT_EQ(test.text(), "keytool -changealias -keystore tmpkeystore.jks -alias \"my key\" "
                           "-destalias appbuilderadmin -storepass:env TANSY_KEYTOOL_PASSWORD "
                           "-keypass:env TANSY_KEYTOOL_PASSWORD");
    const CommandLine create = keystoreCreateCommand("My Game.jks", "me", id);
    EXPECT_EQ(create.text(),
              "keytool -genkey -keyalg RSA -keystore \"My Game.jks\" -alias \"me\" "
              "-storepass:env TANSY_KEYTOOL_PASSWORD -keypass:env TANSY_KEYTOOL_PASSWORD "
              "-validity 10000 -dname \"CN=Sample Name, OU=Purchasing, O=Sample Company Inc., "
              "L=Palo Alto, S=California, C=CH\"");
    EXPECT_TRUE(create.isSafe());
    id.texts[3] = "100%";
    EXPECT_FALSE(keystoreCreateCommand("k.jks", "me", id).isSafe());
}

// Seams that record what the certificate code does, without keytool.
struct Recorder {
    std::vector<std::string> events;
    std::string password;
    std::string output;
    bool copyWorks = true;
    bool fileAppears = false;
    KeytoolSeams seams() {
        KeytoolSeams s;
        s.settingsFolder = "C:\\set\\";
        s.copyFile = [this](const std::string& from, const std::string& to) {
            events.push_back("copy " + from + " " + to);
            return copyWorks;
        };
        s.deleteFile = [this](const std::string& path) { events.push_back("delete " + path); };
        s.fileExists = [this](const std::string&) { return fileAppears; };
        s.setPassword = [this](const std::string& v) {
            password = v;
            events.push_back(v.empty() ? "clear" : "set");
        };
        s.runCaptured = [this](const CommandLine& c, const std::string& folder) {
            events.push_back("run in " + folder + " with " + password);
            EXPECT_EQ(c.text().find(password), std::string::npos);
            EXPECT_EQ(batchFileText(c.text(), folder, true).find(password), std::string::npos);
            return output;
        };
        return s;
    }
};

Project keystoreProject() {
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::keystorePath, "D:\\keys\\my.jks");
    p.app.setText(ProjectApp::keyAlias, "me");
    p.app.setText(ProjectApp::keystorePassword, "Secret_42");
    return p;
}

TEST(KeystoreTest, TheCopyIsRemovedAndThePasswordClearedOnEveryPath) {
    struct Case {
        const char* name;
        bool copyWorks;
        const char* output;
        bool opened;
        size_t events;
    } cases[] = {
        {"right password", true, "", true, 6},
        {"wrong password", true, "keytool error: wrong password", false, 6},
        {"copy failed", false, "", false, 3},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.copyWorks = c.copyWorks;
        r.output = c.output;
        EXPECT_EQ(testKeystore(keystoreProject(), r.seams()), c.opened) << c.name;
        ASSERT_EQ(r.events.size(), c.events) << c.name;
        EXPECT_EQ(r.events.front(), "delete C:\\set\\tmpkeystore.jks") << c.name;
        EXPECT_EQ(r.events.back(), "delete C:\\set\\tmpkeystore.jks") << c.name;
        if (c.copyWorks) {
            EXPECT_EQ(r.events[1], "copy D:\\keys\\my.jks C:\\set\\tmpkeystore.jks");
            EXPECT_EQ(r.events[3], "run in C:\\set\\ with Secret_42");
            EXPECT_EQ(r.events[4], "clear");
        }
        EXPECT_EQ(r.password, "") << c.name;
    }
}

TEST(KeystoreCreation, RunsInTheFileFolderAndJudgesByTheFile) {
    for (bool appears : {true, false}) {
        Recorder r;
        r.fileAppears = appears;
        r.output = appears ? "" : "keytool error";
        const KeystoreCreation made = createKeystore("D:\\my keys\\My Game.jks", keystoreProject(),
                                                     KeystoreIdentity{}, r.seams());
        EXPECT_EQ(made.created, appears);
        EXPECT_EQ(made.output, r.output);
        EXPECT_EQ(r.events, (std::vector<std::string>{"set", "run in D:\\my keys\\ with Secret_42",
                                                      "clear"}));
    }
}

TEST(KeystoreCreation, AnIdentityThatCannotBePassedRunsNothingAndSaysWhy) {
    Recorder r;
    KeystoreIdentity id;
    id.texts[0] = "50% off";
    const KeystoreCreation made = createKeystore("D:\\k.jks", keystoreProject(), id, r.seams());
    EXPECT_FALSE(made.created);
    EXPECT_NE(made.output.find("cannot be passed"), std::string::npos);
    EXPECT_TRUE(r.events.empty());
}

// The real keytool of the machine, through the native runner.
class RealKeytool : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v keytool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no keytool";
    }
    KeytoolSeams seams() {
        KeytoolSeams s;
        s.settingsFolder = settings_.path();
        s.copyFile = [](const std::string& from, const std::string& to) {
            std::error_code ec;
            return std::filesystem::copy_file(from, to, ec);
        };
        s.deleteFile = [](const std::string& path) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        };
        s.fileExists = [](const std::string& path) { return std::filesystem::exists(path); };
        s.setPassword = [](const std::string& v) {
            if (v.empty())
                ::unsetenv(kKeytoolPasswordVariable);
            else
                ::setenv(kKeytoolPasswordVariable, v.c_str(), 1);
        };
        s.runCaptured = [](const CommandLine& c, const std::string& folder) {
            return tansy::runCaptured(c, folder);
        };
        return s;
    }
    testing::ScratchFolder settings_;
    testing::ScratchFolder keys_;
};

TEST_F(RealKeytool, CreatesAKeystoreNamedWithSpacesAndOpensItOnlyWithTheRightPassword) {
    std::filesystem::create_directory(keys_ / "my keys");
    const std::string path = keys_ / "my keys/My Game.jks";
    Project p = keystoreProject();
    p.app.setText(ProjectApp::keyAlias, "my key");
    KeystoreIdentity id;
    fillIdentitySamples(id);
    const KeystoreCreation made = createKeystore(path, p, id, seams());
    ASSERT_TRUE(made.created) << made.output;
    EXPECT_EQ(std::getenv(kKeytoolPasswordVariable), nullptr);

    p.app.setText(ProjectApp::keystorePath, path);
    EXPECT_TRUE(testKeystore(p, seams()));
    p.app.setText(ProjectApp::keystorePassword, "Wrong_42");
    EXPECT_FALSE(testKeystore(p, seams()));
    p.app.setText(ProjectApp::keystorePassword, "Secret_42");
    p.app.setText(ProjectApp::keyAlias, "other");
    EXPECT_FALSE(testKeystore(p, seams()));
    // The keystore itself still holds its alias; the copies are gone.
    p.app.setText(ProjectApp::keyAlias, "my key");
    EXPECT_TRUE(testKeystore(p, seams()));
    EXPECT_FALSE(settings_.has(kTemporaryKeystoreName));
    // No file the runner wrote holds the password.
    for (const auto& e : std::filesystem::directory_iterator(settings_.path())) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("Secret_42"), std::string::npos) << e.path();
    }
}

} // namespace
} // namespace tansy
