// The build run's seams on a POSIX system, for the command-line build and
// the native tests: no window to ask or post to.
#include "project/build_run.h"

#include "project/build_script.h"
#include "device/command_runner.h"
#include "platform/environment.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>
#include <system_error>

namespace tansy {
namespace {

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// The pattern is a folder, a backslash and a name pattern, as the build run
// writes it.
std::string firstMatch(const std::string& pattern) {
    const size_t cut = pattern.rfind('\\');
    if (cut == std::string::npos) return {};
    std::error_code error;
    std::filesystem::directory_iterator it(pattern.substr(0, cut), error), end;
    const std::string name = pattern.substr(cut + 1);
    for (; !error && it != end; it.increment(error))
        if (::fnmatch(name.c_str(), it->path().filename().c_str(), 0) == 0)
            return it->path().filename().string();
    return {};
}

std::string temporaryFolder() {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        std::string value = environmentValue(name);
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        if (!value.empty()) return value;
    }
    return "/tmp";
}

} // namespace

BuildRunSeams systemBuildSeams() {
    BuildRunSeams s;
    s.tempFolder = temporaryFolder();
    s.askMoveResources = [](const std::string&) { return false; };
    s.moveFile = [](const std::string& from, const std::string& to) {
        std::string a = from, b = to;
        for (std::string* p : {&a, &b})
            for (char& c : *p)
                if (c == '\\') c = '/';
        if (std::rename(a.c_str(), b.c_str()) == 0) return true;
        // Moved already (by an earlier build whose project was not saved).
        std::error_code error;
        return !std::filesystem::exists(a, error) && std::filesystem::exists(b, error);
    };
    s.defaultSplashBytes = [] { return std::string(); };
    s.timeStamp = localTimeStamp;
    s.setKeystorePassword = [](const std::string& value) {
        if (value.empty())
            ::unsetenv(kKeystorePasswordVariable);
        else
            ::setenv(kKeystorePasswordVariable, value.c_str(), 1);
    };
    s.runCaptured = [](const CommandLine& command) { return runCaptured(command, ""); };
    s.findFirst = firstMatch;
    s.post = [](unsigned) {};
    s.pause = [](unsigned ms) { pumpWait(ms); };
    return s;
}

} // namespace tansy
