// A stand-in for adb, answering from a fixture device.
//
//   TANSY_ADBEMU_DEVICE  the fixture device folder (device.ini + storage/);
//                        unset, empty or unreadable: no device is attached
//   TANSY_ADBEMU_STATE   a writable folder for the call counter ("calls.txt")
//                        and the log of command lines ("adb.log"); optional
//
// Output follows adb and the device's shell: shell output with CR LF line
// ends (unless shell_crlf=0), the pull summary with "bytes", "Success" or
// "Failure [CODE]" for installs, adb's own error texts otherwise.
#include "fixture_device.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

namespace fs = std::filesystem;

namespace {

// Unset variables read as the empty string, so callers test with empty(), and an unset
// TANSY_ADBEMU_STATE turns off both the counter and the log.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// fwrite passes the bytes through as they are and adds no newline, so the CR LF pairs chosen below
// reach stdout unchanged once main has put it in binary mode.
void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Prints the message with one trailing newline and gives exit status 1, which each error path
// returns straight out of main.
int fail(const std::string& text) {
    print(text + "\n");
    return 1;
}

// Joins the words from index from onward with single spaces: {"adb","shell","ls","/sdcard"} from 2
// gives "ls /sdcard". A start at or past the end gives "".
std::string joined(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i)
        out += (i > from ? " " : "") + words[i];
    return out;
}

// Counts the calls that reach the device, across runs.
int nextCallNumber(const std::string& stateFolder) {
    // Without a state folder every run counts as call 1, so vanish_after and unauthorized_calls
    // act as if each run were the first.
    if (stateFolder.empty()) return 1;
    std::string path = (fs::u8path(stateFolder) / "calls.txt").u8string();
    std::string text;
    // A missing counter file gives 1, and so does text atoi reads as 0. The new number is written
    // back before returning, so the next run sees it.
    int n = fixture::readWhole(path, text) ? std::atoi(text.c_str()) + 1 : 1;
    fixture::writeWhole(path, std::to_string(n));
    return n;
}

std::string buildProperties(const fixture::Device& device) {
    bool found = false;
    // A build_prop file in the fixture is returned byte for byte, without the CR LF conversion
    // that the built text below gets.
    std::string verbatim = device.settingFile("build_prop", found);
    if (found) return verbatim;
    std::string text = "# begin build properties\n"
                       "ro.build.id=KOT49H\n"
                       "ro.build.version.release=4.4.2\n";
    // Only the settings the fixture has become lines, and "device" fills both ro.product.name and
    // ro.product.device.
    if (device.has("model")) text += "ro.product.model=" + device.setting("model") + "\n";
    if (device.has("brand")) text += "ro.product.brand=" + device.setting("brand") + "\n";
    if (device.has("device")) {
        text += "ro.product.name=" + device.setting("device") + "\n";
        text += "ro.product.device=" + device.setting("device") + "\n";
    }
    text += "ro.product.locale.language=en\n# end build properties\n";
    return fixture::withCrLf(text);
}

int shell(const fixture::Device& device, const std::vector<std::string>& a) {
    // Any value but "0" keeps CR LF, and a missing setting counts as "1".
    bool crlf = device.setting("shell_crlf", "1") != "0";
    auto answer = [&](const std::string& text) {
        print(crlf ? fixture::withCrLf(text) : text);
        return 0;
    };
    // Commands are matched on the words after "shell" joined by single spaces, so "cat
    // /system/build.prop" must arrive as exactly those words.
    std::string line = joined(a, 2);
    // This goes through print rather than answer because buildProperties already chooses its own
    // line ends.
    if (line == "cat /system/build.prop") {
        print(buildProperties(device));
        return 0;
    }
    if (line == "echo $EXTERNAL_STORAGE")
        return answer(device.setting("external_storage", "/storage/emulated/0") + "\n");
    // Only the six-word form shell ls -l -R PATH reaches here. A canned listing file wins over one
    // made from storage, and the path is then not looked at.
    if (a.size() == 6 && a[2] == "ls" && a[3] == "-l" && a[4] == "-R") {
        bool found = false;
        std::string canned = device.settingFile("listing", found);
        if (found) return answer(canned);
        std::string out;
        if (!device.recursiveListing(a[5], out))
            return answer("ls: " + a[5] + ": No such file or directory\n");
        return answer(out);
    }
    if (a.size() == 4 && a[2] == "ls") {
        std::string out;
        if (!device.plainLs(a[3], out))
            return answer("ls: " + a[3] + ": No such file or directory\n");
        return answer(out);
    }
    // Only echoes the component back; nothing else happens on the device.
    if (a.size() == 6 && a[2] == "am" && a[3] == "start" && a[4] == "-n")
        return answer("Starting: Intent { cmp=" + a[5] + " }\n");
    // With "adb shell" alone there is no a[2], and the name in the message is empty. Shell errors
    // still exit with 0 because they are printed as shell output.
    return answer("/system/bin/sh: " + (a.size() > 2 ? a[2] : std::string()) + ": not found\n");
}

int pull(const fixture::Device& device, const std::vector<std::string>& a) {
    // Only "pull REMOTE LOCAL" is taken. Options such as -a, or several remote files, get the
    // usage text.
    if (a.size() != 4) return fail("adb: usage: adb pull [-a] REMOTE... LOCAL");
    std::string content;
    if (!device.readFile(a[2], content))
        return fail("adb: error: failed to stat remote object '" + a[2] +
                    "': No such file or directory");
    // Any failure of writeWhole is reported with adb's missing-folder text.
    if (!fixture::writeWhole(a[3], content))
        return fail("adb: error: cannot create '" + a[3] + "': No such file or directory");
    // The byte count is the real one, but the speed and the time are fixed.
    print(a[2] + ": 1 file pulled, 0 skipped. 0.8 MB/s (" + std::to_string(content.size()) +
          " bytes in 0.001s)\n");
    return 0;
}

int install(const fixture::Device& device, const std::vector<std::string>& a) {
    if (a.size() != 3) return fail("adb: usage: adb install [-lrtsdg] PACKAGE");
    std::error_code ec;
    // The local file only has to exist as a regular file; its content is never read.
    if (!fs::is_regular_file(fs::u8path(a[2]), ec))
        return fail("adb: failed to stat " + a[2] + ": No such file or directory");
    // The fixture's install setting picks the outcome. Any value other than "Success" becomes the
    // code inside "Failure [...]", for example install=INSTALL_FAILED_INSUFFICIENT_STORAGE.
    std::string outcome = device.setting("install", "Success");
    print("Performing Streamed Install\n");
    if (outcome == "Success") {
        print("Success\n");
        return 0;
    }
    return fail("adb: failed to install " + a[2] + ": Failure [" + outcome + "]");
}

// The arguments in UTF-8, the form every path of the stand-in takes. adb
// itself reads the wide command line on Windows, so an accented local path
// names the same file for it as for the program that started it.
std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> out;
    int n = 0;
    // If the split fails, args is null, the loop does not run, and the empty list makes main exit
    // with status 1.
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 0; args && i < n; ++i) {
        // The first call measures the length including the terminating null, so the string gets
        // len-1 characters and the second call fills them.
        int len = WideCharToMultiByte(CP_UTF8, 0, args[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<size_t>(len > 0 ? len - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, args[i], -1, s.data(), len, nullptr, nullptr);
        out.push_back(s);
    }
    LocalFree(args);
    return out;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Binary mode stops Windows from turning each "\n" into "\r\n", so the CR LF the fixture
    // chooses is not doubled.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::vector<std::string> a = utf8Arguments(argc, argv);
    std::string stateFolder = env("TANSY_ADBEMU_STATE");
    if (!stateFolder.empty())
        fixture::appendLine((fs::u8path(stateFolder) / "adb.log").u8string(), joined(a, 1));
    if (a.size() < 2) return fail("Android Debug Bridge version 1.0.41 (stand-in)");
    const std::string& command = a[1];
    // These succeed at once, without loading a device or counting a call.
    if (command == "kill-server" || command == "start-server") return 0;
    if (command == "version") {
        print("Android Debug Bridge version 1.0.41\nVersion 34.0.5-stand-in\n");
        return 0;
    }
    // Unknown commands are refused before the device is loaded, so they do not advance the call
    // counter.
    if (command != "shell" && command != "pull" && command != "install" && command != "uninstall")
        return fail("adb: unknown command " + command);

    fixture::Device device;
    bool attached =
        device.load(env("TANSY_ADBEMU_DEVICE")) && device.setting("present", "1") != "0";
    // The counter advances before any refusal. With vanish_after=3, calls 1 to 3 get through and
    // the fourth on find no device; unauthorized_calls=2 refuses the first two.
    int call = nextCallNumber(stateFolder);
    int vanishAfter = device.number("vanish_after", 0);
    if (!attached || (vanishAfter > 0 && call > vanishAfter))
        return fail("adb: no devices/emulators found");
    if (call <= device.number("unauthorized_calls", 0))
        return fail("adb: device unauthorized.\n"
                    "This adb server's $ADB_VENDOR_KEYS is not set\n"
                    "Try 'adb kill-server' if that seems wrong.\n"
                    "Otherwise check for a confirmation dialog on your device.");

    if (command == "shell") return shell(device, a);
    if (command == "pull") return pull(device, a);
    if (command == "install") return install(device, a);
    // Every uninstall succeeds, whatever the arguments.
    print("Success\n"); // uninstall
    return 0;
}
