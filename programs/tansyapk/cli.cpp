#include "cli.h"
#include "commands.h"
#include "system.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace tansyapk {
namespace {

void addFolders(CLI::App& command, BuildOptions& options) {
    command.add_option("--home", options.homeFolder,
                       "home directory: the project's files, the script and the APK "
                       "(default: the project file's folder)");
    command.add_option("--tools", options.toolsFolder,
                       "tools folder with apkweld and the base APK (default: tools beside "
                       "this program)");
}

} // namespace

int runTansyapk(int argc, const char* const* argv) {
    CLI::App app{"Builds a Tansy APK project into a signed APK, without the wizard.", "tansyapk"};
    app.require_subcommand(1, 1);

    BuildOptions build;
    CLI::App* buildCommandLine =
        app.add_subcommand("build", "load the project, write its build script, run apkweld and "
                                    "print the APK's path");
    buildCommandLine->add_option("project", build.projectPath, "the project file (.nuv)")
        ->required();
    addFolders(*buildCommandLine, build);
    buildCommandLine->add_option("--default-key-folder", build.defaultKeyFolder,
                                 "folder of the default key (cert.x509.pem, key.pk8), made there "
                                 "on first need (default: the user's settings folder on "
                                 "Windows, the tools folder elsewhere)");
    buildCommandLine->add_option("--password-env", build.passwordVariable,
                                 "environment variable holding the keystore password "
                                 "(default: APKWELD_KEYSTORE_PASSWORD)");
    buildCommandLine->add_flag("--move-resources", build.moveResources,
                               "move the local resources from nuv-basic to the app's own folder "
                               "(default: leave every file where it is)");
    buildCommandLine->add_flag("--aab", build.bundle,
                               "also write the App Bundle (.aab) for Google Play beside the APK, "
                               "print its path and its readiness report");
    buildCommandLine->add_flag("--verbose", build.verbose,
                               "print every step, the tool's command line and its output");

    BuildOptions script;
    CLI::App* scriptCommandLine =
        app.add_subcommand("script", "write the project's build script only and print its path");
    scriptCommandLine->add_option("project", script.projectPath, "the project file (.nuv)")
        ->required();
    addFolders(*scriptCommandLine, script);

    ShowOptions show;
    CLI::App* showCommandLine = app.add_subcommand("show", "print the project's settings");
    showCommandLine->add_option("project", show.projectPath, "the project file (.nuv)")->required();
    showCommandLine->add_flag("--json", show.json, "as JSON");

    // Without this, a mistyped command would only be told that a command is
    // required.
    const std::string first = argc > 1 ? argv[1] : "";
    if (!first.empty() && first[0] != '-' && first != "build" && first != "script" &&
        first != "show")
        return fail(kExitUsage, std::string("unknown command ") + argv[1] +
                                    " (the commands are build, script and show)");

    // CLI11 reports through exceptions; they end here, as one line or, for
    // --help, the help text.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        writeText(Stream::out, app.help());
        return kExitSuccess;
    } catch (const CLI::CallForAllHelp&) {
        writeText(Stream::out, app.help("", CLI::AppFormatMode::All));
        return kExitSuccess;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        if (what.empty()) what = "the command line is not understood";
        return fail(kExitUsage, what + " (tansyapk --help shows the commands)");
    }
    if (buildCommandLine->parsed()) return buildCommand(build);
    if (scriptCommandLine->parsed()) return scriptCommand(script);
    return showCommand(show);
}

} // namespace tansyapk
