/*
 * Tests the keystore code: the credential checks, the identity texts and the distinguished name
 * built from them, the apkweld command lines, and testKeystore and createKeystore as driven
 * through KeystoreSeams. A Recorder fills the seams with lambdas that log each copy, delete,
 * password change and run, so the order of steps can be checked without apkweld. RealApkweld puts
 * the apkweld of the build first on PATH and uses the machine's keytool to make and inspect real
 * keystores, and it skips when keytool is missing. The tests also check that the password travels
 * only through the environment variable, never in a command line or a file the runner writes.
 */
#include "project/certificates.h"

#include "device/command_runner.h"
#include "native/device/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace tansy {
namespace {

// The checks run in this order: an empty field, then differing passwords (compared
// case-sensitively), then characters, then length. Letters, digits, '_', '$' and '#' pass, while a
// space or '-' in the password is refused. The alias is not held to that character set, so "my
// key" passes. A 31-character password is accepted and a 32-character one is too long.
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

// The six texts go, in order, into CN, O, OU, L, S and C. Samples fill only empty texts, so the
// "FR" already set survives. applyIdentityFields trims spaces, and a field that is empty or only
// spaces keeps the current text, which is why texts[1] and texts[3] keep their samples.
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
}

// Whatever the user types stays one value of the name, and passes the
// command line: the specials of a distinguished name are escaped, and what
// the command interpreter or the console's code page would change goes as
// hexadecimal UTF-8 bytes, which apkweld decodes.
TEST(Identity, DistinguishedNameValuesAreEscaped) {
    // The specials , + = ; < > and # get a backslash in front. A double quote, %, a backslash and
    // each non-ASCII byte are written as backslash-hex of their UTF-8 bytes, so one non-ASCII byte
    // becomes two escapes. &, parentheses, ^ and ! pass unchanged.
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"Acme, Inc.", "Acme\\, Inc."},
        {"R+D=1;2", "R\\+D\\=1\\;2"},
        {"<x> #1", "\\<x\\> \\#1"},
        {"Ann \"The\" Lee", "Ann \\22The\\22 Lee"},
        {"100%", "100\\25"},
        {"back\\slash\\", "back\\5Cslash\\5C"},
        {"Z\xFCrich", "Z\\C3\\BCrich"},
        {"R&D (x) ^!", "R&D (x) ^!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distinguishedNameValue(c.text), c.value) << c.text;
    // A whole name built from escaped values still gives a create command that isSafe accepts.
    KeystoreIdentity id;
    fillIdentitySamples(id);
    id.texts[1] = "Acme, Inc.";
    id.texts[5] = "C\"H\\";
    EXPECT_EQ(distinguishedName(id), "CN=Sample Name, OU=Purchasing, O=Acme\\, Inc., L=Palo Alto, "
                                     "S=California, C=C\\22H\\5C");
    EXPECT_TRUE(keystoreCreateCommand("k.jks", "me", id).isSafe());
}

// The test command names the fixed temporary copy in the folder it runs in and quotes the alias.
// The create command quotes the file, alias and name and adds the validity and key type. Neither
// command carries the password, and a file name with % is not safe.
TEST(KeystoreCommands, ApkweldWithThePasswordLeftToTheEnvironment) {
    KeystoreIdentity id;
    fillIdentitySamples(id);
    const CommandLine test = keystoreTestCommand("my key");
    EXPECT_EQ(test.text(), "apkweld keystore test tmpkeystore.jks --alias \"my key\"");
    const CommandLine create = keystoreCreateCommand("My Game.jks", "me", id);
    EXPECT_EQ(create.text(),
              "apkweld keystore create \"My Game.jks\" --alias \"me\" "
              "--dname \"CN=Sample Name, OU=Purchasing, O=Sample Company Inc., "
              "L=Palo Alto, S=California, C=CH\" --validity-days 10000 --key rsa2048");
    EXPECT_EQ(std::string(kKeystorePasswordVariable), "APKWELD_KEYSTORE_PASSWORD");
    EXPECT_TRUE(create.isSafe());
    EXPECT_FALSE(keystoreCreateCommand("100%.jks", "me", id).isSafe());
}

// Seams that record what the certificate code does, without apkweld.
struct Recorder {
    std::vector<std::string> events;
    std::string password;
    CommandRun result;
    bool copyWorks = true;
    bool fileAppears = false;
    KeystoreSeams seams() {
        KeystoreSeams s;
        s.settingsFolder = "C:\\set\\";
        s.copyFile = [this](const std::string& from, const std::string& to) {
            events.push_back("copy " + from + " " + to);
            return copyWorks;
        };
        s.deleteFile = [this](const std::string& path) {
            events.push_back("delete " + path);
            return true;
        };
        s.fileExists = [this](const std::string&) { return fileAppears; };
        // An empty value logs "clear" and any other value logs "set". password holds the latest
        // value, so the last check of each case can see that it was cleared.
        s.setPassword = [this](const std::string& v) {
            password = v;
            events.push_back(v.empty() ? "clear" : "set");
        };
        s.run = [this](const CommandLine& c, const std::string& folder) {
            events.push_back("run in " + folder + " with " + password);
            // find on an empty string returns 0, not npos, so these checks also require that a
            // non-empty password is set before every run.
            EXPECT_EQ(c.text().find(password), std::string::npos);
            EXPECT_EQ(batchFileText(c.text(), folder, true).find(password), std::string::npos);
            // The canned result gets the folder of this run, so the verdict's folder can be
            // checked against it.
            CommandRun r = result;
            r.folder = folder;
            return r;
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

CommandRun ranWith(int exitCode, const char* output) {
    CommandRun r;
    r.exitCode = exitCode;
    r.output = output;
    return r;
}

CommandRun refused(RunRefusal why) {
    CommandRun r;
    r.refusal = why;
    return r;
}

// apkweld's exit status decides, never its output. A run that never
// happened is no answer.
TEST(KeystoreTest, TheVerdictComesFromHowApkweldEndedAndTheCopyIsAlwaysRemoved) {
    using V = KeystoreVerdict;
    // events counts the seam calls. With a working copy there are six: delete, copy, set, run,
    // clear, delete. When the copy fails there are only three (delete, copy, delete), since
    // nothing is set or run. The verdict follows the exit code alone: 0 opens, 5, 6 and 7 are
    // wrong credentials, 4 and 3 are not a keystore, other codes are a tool failure, and a refusal
    // is kNotRun.
    struct Case {
        const char* name;
        bool copyWorks;
        CommandRun run;
        V verdict;
        size_t events;
    } cases[] = {
        {"right password", true, ranWith(0, "The key me opens with this password: CN=Me"),
         V::kOpened, 6},
        {"wrong password", true,
         ranWith(5, "The password does not open the keystore C:\\set\\tmpkeystore.jks"),
         V::kWrongCredentials, 6},
        {"no such alias", true, ranWith(6, "There is no key me in ...; its aliases: you"),
         V::kWrongCredentials, 6},
        {"a certificate alone", true, ranWith(7, "The alias me of ... is a certificate"),
         V::kWrongCredentials, 6},
        {"not a keystore", true, ranWith(4, "Not a keystore apkweld can read"), V::kNotAKeystore,
         6},
        {"copy gone", true, ranWith(3, "No such file: tmpkeystore.jks"), V::kNotAKeystore, 6},
        {"silent failure", true, ranWith(1, ""), V::kToolFailed, 6},
        {"no apkweld", true,
         ranWith(9009, "'apkweld' is not recognized as an internal or external command,"),
         V::kToolFailed, 6},
        {"output file in the way", true, refused(RunRefusal::kStaleOutput), V::kNotRun, 6},
        {"alias with %", true, refused(RunRefusal::kUnsafeValue), V::kNotRun, 6},
        {"copy failed", false, ranWith(0, ""), V::kCopyFailed, 3},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.copyWorks = c.copyWorks;
        r.result = c.run;
        const KeystoreTest test = testKeystore(keystoreProject(), r.seams());
        EXPECT_EQ(test.verdict, c.verdict) << c.name;
        // A refusal is reported only with kNotRun. Every verdict from an actual run carries kNone.
        EXPECT_EQ(test.refusal, c.verdict == V::kNotRun ? c.run.refusal : RunRefusal::kNone)
            << c.name;
        EXPECT_EQ(test.folder, "C:\\set\\") << c.name;
        ASSERT_EQ(r.events.size(), c.events) << c.name;
        EXPECT_EQ(r.events.front(), "delete C:\\set\\tmpkeystore.jks") << c.name;
        EXPECT_EQ(r.events.back(), "delete C:\\set\\tmpkeystore.jks") << c.name;
        if (c.copyWorks) {
            EXPECT_EQ(r.events[1], "copy D:\\keys\\my.jks C:\\set\\tmpkeystore.jks");
            EXPECT_EQ(r.events[3], "run in C:\\set\\ with Secret_42");
            EXPECT_EQ(r.events[4], "clear");
        }
        // Every case ends with the password cleared, including the failed copy, where it was never
        // set.
        EXPECT_EQ(r.password, "") << c.name;
    }
}

// A file that exists after a failed apkweld run is an old one that could not
// be replaced, not a new keystore; a run that did not happen says why.
TEST(KeystoreCreation, RunsInTheFileFolderAndNeedsApkweldsSuccessAndTheFile) {
    // Creation succeeds only when apkweld exits with 0 and the file exists afterwards. It runs in
    // the keystore file's own folder, given with a trailing backslash. The refusal and output are
    // passed on as the run gave them, and no copy or delete happens: only set, run and clear.
    struct Case {
        const char* name;
        CommandRun run;
        bool fileThere;
        bool created;
    } cases[] = {
        {"made", ranWith(0, ""), true, true},
        {"apkweld refused, old file left",
         ranWith(8, "The file exists already and is left as it is: My Game.jks"), true, false},
        {"apkweld failed", ranWith(9, "The key cannot be made"), false, false},
        {"nothing ran", refused(RunRefusal::kNotInConsolePage), false, false},
        {"nothing ran, old file left", refused(RunRefusal::kStaleOutput), true, false},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.fileAppears = c.fileThere;
        r.result = c.run;
        const KeystoreCreation made = createKeystore("D:\\my keys\\My Game.jks", keystoreProject(),
                                                     KeystoreIdentity{}, r.seams());
        EXPECT_EQ(made.created, c.created) << c.name;
        EXPECT_EQ(made.refusal, c.run.refusal) << c.name;
        EXPECT_EQ(made.output, c.run.output) << c.name;
        EXPECT_EQ(made.folder, "D:\\my keys\\") << c.name;
        EXPECT_EQ(r.events,
                  (std::vector<std::string>{"set", "run in D:\\my keys\\ with Secret_42", "clear"}))
            << c.name;
    }
}

// The real runCommand refuses a file name containing %, so nothing is created and the reason is
// kUnsafeValue.
TEST(KeystoreCreation, AFileNameThatCannotBePassedRunsNothingAndSaysWhy) {
    KeystoreIdentity id;
    fillIdentitySamples(id);
    KeystoreSeams s;
    s.setPassword = [](const std::string&) {};
    s.fileExists = [](const std::string&) { return false; };
    s.run = [](const CommandLine& c, const std::string& folder) { return runCommand(c, folder); };
    const KeystoreCreation made = createKeystore("/nowhere/50% off.jks", keystoreProject(), id, s);
    EXPECT_FALSE(made.created);
    EXPECT_EQ(made.refusal, RunRefusal::kUnsafeValue);
}

// Each of the seven refusals maps to its own label between 89 and 95, and kNone maps to 0.
// keystoreRefusalText puts the path in place of "XXX": the folder followed by "dump.txt" for stale
// output, and the folder alone for an unsafe folder.
TEST(KeystoreRefusal, EveryReasonHasALabelThatNamesTheFolderOrTheFileInTheWay) {
    const RunRefusal reasons[] = {
        RunRefusal::kUnsafeValue, RunRefusal::kUnsafeFolder,     RunRefusal::kNotInConsolePage,
        RunRefusal::kStaleOutput, RunRefusal::kScriptNotWritten, RunRefusal::kNotStarted,
        RunRefusal::kFolderBusy,
    };
    std::set<int> labels;
    for (RunRefusal r : reasons) {
        const int label = keystoreRefusalLabel(r);
        EXPECT_GE(label, 89);
        EXPECT_LE(label, 95);
        labels.insert(label);
    }
    EXPECT_EQ(labels.size(), 7u);
    EXPECT_EQ(keystoreRefusalLabel(RunRefusal::kNone), 0);
    EXPECT_EQ(keystoreRefusalText("in the way: XXX", RunRefusal::kStaleOutput, "C:\\set\\"),
              "in the way: C:\\set\\dump.txt");
    EXPECT_EQ(keystoreRefusalText("folder XXX", RunRefusal::kUnsafeFolder, "C:\\100%\\"),
              "folder C:\\100%\\");
}

TEST(Credentials, ThePasswordLengthMessageNamesTheLimit) {
    // "XXX" is replaced by the password length limit, 31.
    EXPECT_EQ(passwordTooLongText("at most XXX characters"), "at most 31 characters");
}

// The apkweld of the build, first on PATH, through the native runner; the
// machine's keytool makes the keystores a user brings and reads ours.
class RealApkweld : public ::testing::Test {
  protected:
    // Skips the whole fixture when keytool is not found. Otherwise the built apkweld goes first on
    // PATH, and the old PATH is kept for TearDown to restore.
    void SetUp() override {
        if (std::system("command -v keytool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no keytool";
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        const std::string withApkweld =
            std::string(TANSY_BINARY_DIR) + "/programs/apkweld:" + oldPath_;
        ::setenv("PATH", withApkweld.c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }
    KeystoreSeams seams() {
        KeystoreSeams s;
        s.settingsFolder = settings_.path();
        s.copyFile = [](const std::string& from, const std::string& to) {
            std::error_code ec;
            return std::filesystem::copy_file(from, to, ec);
        };
        s.deleteFile = [](const std::string& path) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            // Success means the file is gone afterwards, so deleting a file that never existed
            // also counts as success.
            return !std::filesystem::exists(path, ec);
        };
        s.fileExists = [](const std::string& path) { return std::filesystem::exists(path); };
        // An empty value removes the variable instead of setting it empty, which is what lets the
        // creation test expect getenv to return nullptr.
        s.setPassword = [](const std::string& v) {
            if (v.empty())
                ::unsetenv(kKeystorePasswordVariable);
            else
                ::setenv(kKeystorePasswordVariable, v.c_str(), 1);
        };
        s.run = [](const CommandLine& c, const std::string& folder) {
            return tansy::runCommand(c, folder);
        };
        return s;
    }
    // A keystore of the given type made by keytool itself, as a user brings it.
    std::string keystoreOfType(const std::string& type) {
        const std::string path = keys_ / ("made." + type);
        // The store password matches the one in keystoreProject, so the right-password cases open
        // these keystores.
        const std::string command = "keytool -genkeypair -keyalg RSA -keysize 2048 -storetype " +
                                    type + " -keystore '" + path +
                                    "' -alias me -storepass Secret_42 -keypass Secret_42 "
                                    "-dname CN=x -validity 100 >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    // The owner line of the keystore's certificate, as keytool lists it.
    std::string ownerOf(const std::string& path) {
        const std::string command =
            "keytool -list -v -keystore '" + path + "' -storepass Secret_42 2>/dev/null";
        std::string text;
        // Reads keytool's listing and keeps the last line starting with "Owner: ". If keytool
        // cannot be started, the result is an empty string, and the caller's checks then fail.
        if (FILE* f = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, f))
                if (std::string(buffer).rfind("Owner: ", 0) == 0) text = buffer;
            ::pclose(f);
        }
        return text;
    }
    testing::ScratchFolder settings_;
    testing::ScratchFolder keys_;
    std::string oldPath_;
};

// Creates a keystore with spaces in both its folder and its alias, then tests it with the right
// password, a wrong password, a wrong alias and the right password again. Afterwards the temporary
// copy must be gone, and no file left in the settings folder may hold the password.
TEST_F(RealApkweld, CreatesAKeystoreNamedWithSpacesAndOpensItOnlyWithTheRightPassword) {
    std::filesystem::create_directory(keys_ / "my keys");
    const std::string path = keys_ / "my keys/My Game.jks";
    Project p = keystoreProject();
    p.app.setText(ProjectApp::keyAlias, "my key");
    KeystoreIdentity id;
    fillIdentitySamples(id);
    const KeystoreCreation made = createKeystore(path, p, id, seams());
    ASSERT_TRUE(made.created) << made.output;
    EXPECT_EQ(std::getenv(kKeystorePasswordVariable), nullptr);

    using V = KeystoreVerdict;
    p.app.setText(ProjectApp::keystorePath, path);
    EXPECT_EQ(testKeystore(p, seams()).verdict, V::kOpened);
    p.app.setText(ProjectApp::keystorePassword, "Wrong_42");
    EXPECT_EQ(testKeystore(p, seams()).verdict, V::kWrongCredentials);
    p.app.setText(ProjectApp::keystorePassword, "Secret_42");
    p.app.setText(ProjectApp::keyAlias, "other");
    EXPECT_EQ(testKeystore(p, seams()).verdict, V::kWrongCredentials);
    // The keystore itself still holds its alias; the copies are gone.
    p.app.setText(ProjectApp::keyAlias, "my key");
    EXPECT_EQ(testKeystore(p, seams()).verdict, V::kOpened);
    EXPECT_FALSE(settings_.has(kTemporaryKeystoreName));
    // No file the runner wrote holds the password.
    for (const auto& e : std::filesystem::directory_iterator(settings_.path())) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("Secret_42"), std::string::npos) << e.path();
    }
}

// Keystores keytool made open with the right password only.
TEST_F(RealApkweld, KeystoresOfBothFormatsOpenWithTheRightPasswordOnly) {
    using V = KeystoreVerdict;
    // keytool makes one keystore of each format, and each must open only with the right password
    // and leave no temporary copy behind.
    for (const char* type : {"JKS", "PKCS12"}) {
        Project p = keystoreProject();
        p.app.setText(ProjectApp::keystorePath, keystoreOfType(type));
        const KeystoreTest right = testKeystore(p, seams());
        EXPECT_EQ(right.verdict, V::kOpened) << type << ": " << right.output;
        p.app.setText(ProjectApp::keystorePassword, "Wrong_42");
        EXPECT_EQ(testKeystore(p, seams()).verdict, V::kWrongCredentials) << type;
        EXPECT_FALSE(settings_.has(kTemporaryKeystoreName)) << type;
    }
}

// An output file that cannot be removed stops the runner: no password is
// then taken as right, whatever it is.
TEST_F(RealApkweld, ATestTheRunnerRefusedIsNoAnswer) {
    Project p = keystoreProject();
    p.app.setText(ProjectApp::keystorePath, keystoreOfType("PKCS12"));
    p.app.setText(ProjectApp::keystorePassword, "Wrong_42");
    // A non-empty directory named dump.txt cannot be removed as an output file, so the runner
    // refuses to run. The test then gives kNotRun instead of any answer about the wrong password.
    std::filesystem::create_directory(settings_ / "dump.txt");
    std::ofstream(settings_ / "dump.txt/keep") << "x";
    const KeystoreTest test = testKeystore(p, seams());
    EXPECT_EQ(test.verdict, KeystoreVerdict::kNotRun);
    EXPECT_EQ(test.refusal, RunRefusal::kStaleOutput);
    EXPECT_EQ(test.folder, settings_.path());
}

// Any text of the identity dialog reaches the certificate as typed.
TEST_F(RealApkweld, IdentityTextsWithTheSpecialsOfANameReachTheCertificate) {
    // The texts mix distinguished-name specials, command-line specials and a non-ASCII byte.
    // keytool lists these values quoted with inner quotes and backslashes escaped, and it shows S
    // as ST, with the non-ASCII value as its UTF-8 bytes.
    KeystoreIdentity id;
    id.texts = {"Ann \"The\" Lee 100%", "Acme, Inc.", "R+D=1; <x> #2",
                "back\\slash",          "Z\xFCrich",  "CH"};
    const std::string path = keys_ / "owner.jks";
    const KeystoreCreation made = createKeystore(path, keystoreProject(), id, seams());
    ASSERT_TRUE(made.created) << made.output;
    const std::string owner = ownerOf(path);
    for (const char* part :
         {"CN=\"Ann \\\"The\\\" Lee 100%\"", "O=\"Acme, Inc.\"", "OU=\"R+D=1; <x> #2\"",
          "L=\"back\\\\slash\"", "ST=Z\xC3\xBCrich", "C=CH"})
        EXPECT_NE(owner.find(part), std::string::npos) << part << " in " << owner;
}

} // namespace
} // namespace tansy
