// apkweld on bad input: the output names the failed step on its second line
// and the error after it, the previous APK stays, the working folder stays.
#include "apkweld_e2e_support.h"

#include "image/images.h"

using namespace apkweld_e2e;
using tansy::Project;
using tansy::ProjectApp;

namespace {

// One bad input: the description for SCOPED_TRACE, the function that spoils it (null when only the
// script text is replaced), the expected second and third output lines, and optionally raw script
// text written over the generated script.
struct Case {
    const char *what;
    // Changes the project (or the sandbox) so that the build must fail.
    void (*spoil)(Project &, Sandbox &, std::string &programFolder);
    std::string step;    // second line
    std::string message; // third line, with {home} for the home folder
    const char *scriptText = nullptr; // replaces the written script when set
};

// Replaces every occurrence of {home} and {root} with the sandbox's folders, because the expected
// messages hold absolute paths that differ on each run. For example, "Not found:
// {root}/elsewhere/tools/Basic.apk" becomes the sandbox root followed by
// "/elsewhere/tools/Basic.apk". The inner loop searches from the start again after each
// replacement and stops once the key no longer occurs.
std::string expand(std::string text, const Sandbox &box) {
    for (auto [key, value] : {std::pair{std::string("{home}"), box.home.string()},
                              {std::string("{root}"), box.root.string()}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

// Each case starts from a fresh Sandbox holding a main source file and a splash picture, so a
// case's spoil, or its replacement script, is the only thing that makes the build fail.
TEST(ApkweldFailure, EachBadInputIsReportedAndNothingIsLost) {
    const Case cases[] = {
        {"missing base APK",
         [](Project &, Sandbox &box, std::string &programFolder) {
             // With the program folder pointed at a folder that does not exist, the script names a
             // base APK under its tools/ folder that is not there. The script check therefore
             // fails before any build step runs.
             programFolder = (box.root / "elsewhere").string() + "/";
         },
         "Step failed: checking the script", "The base APK is missing. Install the program again to put it back, then build again. "
         "Not found: {root}/elsewhere/tools/Basic.apk"},
        {"invalid package name",
         [](Project &p, Sandbox &, std::string &) { p.app.setText(ProjectApp::packageName, "com.nuv.3DMaze"); },
         "Step failed: change_package (line 51)",
         "Package name com.nuv.3DMaze is not valid: each part must start with a letter (line 51). "
         "Change it in the advanced settings, for example to com.mycompany.mygame, then build "
         "again"},
        {"missing source file",
         [](Project &p, Sandbox &, std::string &) {
             // The listed file is never put in the sandbox, so the copy step finds no source.
             p.projectFiles = std::vector<std::string>{"0nuv-basic/data/gone.png"};
         },
         "Step failed: copy_file (line 10)", "A file of the app is missing. Put it back, or take it out of the app's files, then "
         "build again. Not found: {home}/nuv-basic/data/gone.png (line 10)"},
        {"target path leaving the package",
         [](Project &p, Sandbox &box, std::string &) {
             // The file is written one level above the home folder so that its source exists. The
             // failure must then come from the target path assets/../evil.txt leaving the package,
             // not from a missing file.
             box.put("../evil.txt", "x");
             p.projectFiles = std::vector<std::string>{"0../evil.txt"};
         },
         "Step failed: copy_file (line 10)", "The path assets/../evil.txt leaves the package (line 10)"},
        {"icon that is not a picture",
         [](Project &p, Sandbox &box, std::string &) {
             // Plain text under a .png name: the icon exists, so the icon step must fail while
             // decoding it.
             box.put("icon.png", "just text");
             p.app.setText(ProjectApp::iconPath, (box.home / "icon.png").string());
         },
         "Step failed: set_app_icon (line 16)", "The icon cannot be read: {home}/icon.png (line 16)"},
        {"malformed script", nullptr, "Step failed: reading the build script",
         "The build script is not valid XML: expected > (line 3)",
         "<?xml version=\"1.0\"?>\n<use_base_apk source=\"a\" target=\"b.apk\">\n<copy_file source=\"x\" <\n"},
        {"unknown element", nullptr, "Step failed: reading the build script",
         "Unknown element <make_coffee> (line 2)",
         "<use_base_apk source=\"a\" target=\"b.apk\">\n  <make_coffee strength=\"9\" />\n</use_base_apk>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        box.put("nuv-basic/source/main.bas", "PRINT 1\r\n");
        box.put("nuv-basic/data/splash.jpg", "\xFF\xD8\xFF\xE0 jpeg");
        Project p = newProject("Maze", "Maze", "com.nuv.maze", "nuv-basic/source/main.bas");
        std::string programFolder;
        // A spoil may set programFolder; otherwise it stays empty when passed to writeScript.
        if (c.spoil) c.spoil(p, box, programFolder);
        std::string script = box.writeScript(p, programFolder);
        // The raw text is written after writeScript, so reading the script fails before any step
        // runs.
        if (c.scriptText) apkweld::writeFile(script, c.scriptText);
        box.put("Maze.apk", "previous");

        ToolRun run = runApkweld(script);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        ASSERT_GE(run.lines.size(), 3u) << run.output;
        // The first line must begin with "apkweld ".
        EXPECT_EQ(run.lines[0].rfind("apkweld ", 0), 0u);
        EXPECT_EQ(run.lines[1], c.step) << run.output;
        EXPECT_EQ(run.lines[2], expand(c.message, box)) << run.output;
        EXPECT_EQ(run.output.find("correctly produced"), std::string::npos);
        EXPECT_EQ(readText(box.home / "Maze.apk"), "previous");
        // No partial output is left next to the kept APK.
        EXPECT_FALSE(fs::exists(box.home / "Maze.apk.part"));
        // The working folder: named by the start time, kept with the log.
        auto folders = box.workFolders();
        // Exactly one working folder per run, and it is kept after the failure.
        ASSERT_EQ(folders.size(), 1u);
        std::string name = folders[0].filename().string();
        // The name is 14 digits followed by ".apkweld": 14 + 8 = 22 characters. find_first_not_of
        // returning 14 proves that positions 0 to 13 are all digits.
        EXPECT_EQ(name.size(), 22u) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789"), 14u) << name;
        EXPECT_EQ(name.substr(14), ".apkweld");
        // The log kept in the working folder must hold exactly what the run printed.
        EXPECT_EQ(readText(folders[0] / "apkweld.log"), run.output);
    }
}

// The third argument asks for verbose output: each step prints a "-- " line as it starts, so the
// early steps show even though the build fails later, at change_package.
TEST(ApkweldFailure, VerboseNamesEveryStepAsItGoes) {
    Sandbox box;
    box.put("nuv-basic/source/main.bas", "PRINT 1\r\n");
    box.put("nuv-basic/data/splash.jpg", "\xFF\xD8\xFF\xE0 jpeg");
    Project p = newProject("Maze", "Maze", "com.nuv.maze", "nuv-basic/source/main.bas");
    p.app.setText(ProjectApp::packageName, "com.nuv.3DMaze");
    ToolRun run = runApkweld(box.writeScript(p), {}, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("-- creating the working folder\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("-- reading the build script\n"), std::string::npos);
    EXPECT_NE(run.output.find("Step failed: change_package"), std::string::npos) << run.output;
}

// Each argument list is malformed: no script, an unknown engine, an option missing its value, or
// an unknown output format. Each must exit with code 2 and print the full usage line.
TEST(ApkweldFailure, UsageWithoutAScript) {
    // No script, and an engine that does not exist.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, std::vector<std::string>{"--engine", "java", "x.xml"},
          std::vector<std::string>{"x.xml", "--engine"},
          std::vector<std::string>{"x.xml", "--default-key-folder"},
          std::vector<std::string>{"x.xml", "--output-format", "jar"}}) {
        apkweld::ProcessResult r = apkweld::runProcess({apkweldProgram().string(), args}, {}, {});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find("usage: apkweld [-v] [--engine native|apktool] "
                                "[--output-format apk|aab] [--default-key-folder DIR] "
                                "<build script.xml>"),
                  std::string::npos)
            << r.output;
    }
}

} // namespace
