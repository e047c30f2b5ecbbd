// The middle of the start-up checks: the self-update, the adb reset, the
// Java probe (which only notes what it found: nothing ordinary needs Java),
// the check of the installation's files and the two base APK checks. The worker that
// runs them (COM, the 2000 ms splash minimum, the messages to the main
// window) sits around this; everything the checks touch outside goes
// through CheckServices, so the whole flow also runs against fakes.
#pragma once

#include "net/temp_names.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// Message box styles used by the checks (system values).
enum CheckBoxStyle : unsigned {
    kStyleOkError = 16,
    kStyleRetryCancelError = 21,
    kStyleYesNoQuestion = 36,
    kStyleOkWarning = 48,
};
// Button positions returned by the message box.
enum CheckAnswer : int { kAnswerFirst = 1, kAnswerSecond = 2 };

struct CheckServices {
    // Network: the system downloader (HTTPS, redirects) and the small HTTP client.
    std::function<std::string(const std::string& url)> downloadToText;
    std::function<bool(const std::string& url, const std::string& file)> downloadToFile;
    std::function<double(const std::string& url, std::string& body, long long expectedSize)>
        httpGet;
    // The user: a box owned by the main window, titled "Tansy APK"; label n of screen 0.
    std::function<int(const std::string& text, unsigned style)> ask;
    std::function<std::string(int label)> label;
    // The shell's "open" verb in a normal window (web pages and the updater).
    std::function<bool(const std::string& file, const std::string& parameters)> shellOpen;
    // Console tools (an empty folder means TEMP) and the pause.
    // The commands are fixed texts of our own.
    std::function<void(const char* command, const std::string& folder)> run;
    std::function<std::string(const char* command, const std::string& folder)> runCaptured;
    std::function<void(int milliseconds)> pumpWait;
    std::function<long long()> nowMs;
    std::function<LocalTime()> localTime;
    // Files, by full path; readFile gives empty text for a file it cannot read.
    std::function<bool(const std::string& path)> fileExists;
    std::function<void(const std::string& path)> deleteFile;
    std::function<bool(const std::string& path, std::string_view bytes)> writeFile;
    std::function<std::string(const std::string& path)> readFile;
    std::function<bool(const std::string& from, const std::string& to)> copyFile;
    // Puts a copy of from in the place of to in one step: on any failure
    // (no write rights, a full disk) to stays as it was.
    std::function<bool(const std::string& from, const std::string& to)> replaceFile;
    std::function<bool(const std::string& folder)> makeFolder;
    // Keeps nuvVersion and nuvChecksum (memory and settings file) and
    // refreshes the main window's caption.
    std::function<void(const std::string& version, const std::string& checksum)> recordBaseApk;
};

struct CheckContext {
    std::string installFolder;  // with its trailing backslash
    std::string settingsFolder; // with its trailing backslash
    std::string programName;
    std::string arguments;              // the program's command line after its own name
    std::string tempFolder;             // TEMP, without a trailing backslash
    std::vector<std::string> toolFiles; // relative to installFolder, in table order
    std::string nuvVersion;
    std::string nuvChecksum;
    // What the Java probe found, for the about screen: Java counts only for
    // the apktool route of a build, so its absence stops nothing.
    bool javaFound = false;
    std::string javaVersion; // as "java -version" quoted it; may be empty
};

enum class ChecksOutcome {
    Passed,
    Quit, // the program must end (declined mandatory update, updater started, files missing)
};

// Runs the checks in order. t0 is the splash screen's reference time; an
// answered update question moves it so that the splash stays one more
// second. The context's base APK fields follow what recordBaseApk is given.
ChecksOutcome runEnvironmentChecks(const CheckServices& services, CheckContext& context,
                                   long long& t0);

// settingsFolder + programName + "-updater.exe", and its ".nfo" companion.
std::string updaterPath(const CheckContext& context);
std::string updaterInfoPath(const CheckContext& context);

} // namespace tansy

namespace tansy {

// The program's arguments: its command line without the program's own name
// (quoted or not) and the blanks after it.
std::string programArguments(std::string_view commandLine);

} // namespace tansy
