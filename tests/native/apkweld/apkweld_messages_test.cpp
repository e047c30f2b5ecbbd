// What the user reads after a failed build: for each failure the builder
// can meet, the text the program takes from its output (after the second
// line break, at most 259 characters) names the cause and what to do.
#include "apkweld_e2e_support.h"

#include "builder.h"
#include "base/platform.h"
#include "project/build_run.h"

using namespace apkweld_e2e;
using tansy::Project;
using tansy::ProjectApp;

namespace {

struct Case {
    const char* what;
    // Changes the project or the sandbox so that the build must fail.
    void (*spoil)(Project&, Sandbox&, std::string& programFolder);
    apkweld::ExtraEnvironment env;
    std::vector<const char*> cause;  // each in the text
    std::vector<const char*> remedy; // each in the text
    bool fullDisk = false;           // run in this process with no room left on the disk
};

// A keystore of one key whose password is "right one".
void makeKeystore(Project& p, Sandbox& box, std::string&) {
    const fs::path keystore = box.home / "keys.jks";
    int rc = -1;
    std::string out = tool("keytool",
                           {"-genkeypair", "-keyalg", "RSA", "-keysize", "2048", "-keystore",
                            keystore.string(), "-alias", "me", "-storepass", "right one",
                            "-keypass", "right one", "-validity", "10000", "-dname", "CN=Owner"},
                           &rc);
    ASSERT_EQ(rc, 0) << out;
    p.app.setText(ProjectApp::keystorePath, keystore.string());
    p.app.setText(ProjectApp::keyAlias, "me");
}

// The builder's output when it runs in this process, with writeFile's room
// on the disk used up: a full disk cannot be had on demand.
ToolRun runWithFullDisk(const std::string& script) {
    ToolRun run;
    apkweld::BuildOptions options;
    options.scriptPath = script;
    options.platform = apkweld::hostPlatform();
    options.toolsFolder = apkweldProgram().parent_path();
    options.write = [&](const std::string& text) { run.output += text; };
    apkweld::limitDiskSpace(0);
    run.exitCode = apkweld::runBuild(options);
    apkweld::limitDiskSpace(-1);
    return run;
}

TEST(ApkweldMessages, EachFailureNamesTheCauseAndWhatToDo) {
    const Case cases[] = {
        {"missing base APK",
         [](Project&, Sandbox& box, std::string& programFolder) {
             programFolder = (box.root / "elsewhere").string() + "/";
         },
         {},
         {"The base APK is missing", "Basic.apk"},
         {"Install the program again", "build again"}},
        {"missing program file",
         [](Project&, Sandbox& box, std::string&) {
             fs::remove(box.home / "nuv-basic/source/main.bas");
         },
         {},
         {"A file of the app is missing", "main.bas"},
         {"Put it back, or take it out of the app's files", "build again"}},
        {"program file that is a folder",
         [](Project&, Sandbox& box, std::string&) {
             fs::remove(box.home / "nuv-basic/source/main.bas");
             fs::create_directories(box.home / "nuv-basic/source/main.bas");
         },
         {},
         {"A file of the app is a folder", "main.bas"},
         {"Put the file in its place", "build again"}},
        {"invalid app folder",
         [](Project& p, Sandbox&, std::string&) {
             p.app.setText(ProjectApp::appFolder, "..\\Maze");
         },
         {},
         {"The app folder \"..\\Maze\" is not one plain folder name"},
         {"Change it in the advanced settings", "build again"}},
        {"invalid package name",
         [](Project& p, Sandbox&, std::string&) {
             p.app.setText(ProjectApp::packageName, "com.nuv.3DMaze");
         },
         {},
         {"Package name com.nuv.3DMaze is not valid", "must start with a letter"},
         {"Change it in the advanced settings", "build again"}},
        {"wrong keystore password",
         makeKeystore,
         {{"APKWELD_KEYSTORE_PASSWORD", "wrong one"}},
         {"The keystore password is wrong"},
         {"Type the password the keystore was made with", "build again"}},
        {"full disk",
         nullptr,
         {},
         {"The disk is full", "Not written: "},
         {"Free some space on it", "temporary folder", "build again"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        box.put("nuv-basic/source/main.bas", "PRINT 1\r\n");
        box.put("nuv-basic/data/splash.jpg", "\xFF\xD8\xFF\xE0 jpeg");
        Project p = newProject("Maze", "Maze", "com.nuv.maze", "nuv-basic/source/main.bas");
        std::string programFolder;
        if (c.spoil) c.spoil(p, box, programFolder);
        const std::string script = box.writeScript(p, programFolder);

        ToolRun run = c.fullDisk ? runWithFullDisk(script) : runApkweld(script, c.env);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(run.output.find(" correctly produced"), std::string::npos) << run.output;
        // What the program shows, taken from the output as it takes it.
        const std::string text = tansy::buildErrorFromOutput(run.output);
        EXPECT_LE(text.size(), tansy::kBuildErrorTextLimit);
        for (const char* part : c.cause)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        for (const char* part : c.remedy)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

} // namespace
