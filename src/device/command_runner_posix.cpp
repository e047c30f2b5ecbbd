// The native runner that the tests use. It writes "temp.bat" for /bin/sh,
// with the command translated so that the shell reads it as the Windows
// command interpreter would: text between double quotes is literal, & | < >
// keep their meaning as operators, ^ escapes the next character, and the
// shell's own specials ($ ` \ ' * ? ...) are plain characters.
#include "device/command_runner.h"

#include "device/command_runner_platform.h"
#include "device/local_files.h"
#include "platform/environment.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tansy {
namespace {

std::string singleQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

bool isPlainShellChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./:=,@+%").find(c) != std::string_view::npos;
}

std::string commandForShell(std::string_view command) {
    std::string out;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (c == '"') {
            size_t end = command.find('"', i + 1);
            if (end == std::string_view::npos) end = command.size();
            out += singleQuoted(command.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '^' && i + 1 < command.size()) {
            out += '\\';
            out += command[++i];
        } else if (c == '&') {
            if (i + 1 < command.size() && command[i + 1] == '&') {
                out += "&&";
                ++i;
            } else if (i > 0 && command[i - 1] == '>') {
                out += '&'; // the "2>&1" of a redirection
            } else {
                out += ';'; // cmd's "a & b" runs one after the other
            }
        } else if (c == '|' || c == '<' || c == '>' || c == ' ' || c == '\t') {
            out += c;
        } else if (isPlainShellChar(c)) {
            out += c;
        } else {
            out += '\\';
            out += c;
        }
    }
    return out;
}

ProcessHandle spawn(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return static_cast<ProcessHandle>(pid);
}

} // namespace

ProcessHandle startProcess(const std::string& file, const std::string& parameters, int) {
    std::vector<std::string> words{file};
    size_t pos = 0;
    while (pos < parameters.size()) {
        size_t end = parameters.find(' ', pos);
        if (end == std::string::npos) end = parameters.size();
        if (end > pos) words.push_back(parameters.substr(pos, end - pos));
        pos = end + 1;
    }
    return spawn(std::move(words));
}

void waitForProcess(ProcessHandle handle) {
    runner::waitForExit(handle);
}

void releaseHandle(ProcessHandle& handle) {
    handle = 0;
}

void pumpWait(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace runner {

std::string temporaryFolder() {
    for (const char* name : {"TEMP", "TMPDIR"}) {
        std::string v = environmentValue(name);
        if (!v.empty()) return v;
    }
    return "/tmp";
}

bool scriptText(std::string_view command, std::string_view workingFolder, bool captured,
                std::string& text) {
    // The shell takes the bytes as they are: nothing to convert.
    text = "cd " + singleQuoted(workingFolder) + " || exit 1\n";
    text += commandForShell(command);
    if (captured) text += " > dump.txt 2>&1";
    text += "\n";
    return true;
}

ProcessHandle startScript(const std::string& scriptPath) {
    return spawn({"/bin/sh", scriptPath});
}

int waitForExit(ProcessHandle handle) {
    int code = -1;
    if (handle != 0) {
        int status = 0;
        pid_t got = 0;
        while ((got = waitpid(static_cast<pid_t>(handle), &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (got == static_cast<pid_t>(handle) && WIFEXITED(status)) code = WEXITSTATUS(status);
    }
    releaseHandle(handle);
    return code;
}

bool runTool(const ToolCall& call, const std::string& workingFolder, std::string& output) {
    // As the command interpreter: the working folder first, then PATH.
    std::string program = workingFolder + call.tool();
    if (access(program.c_str(), X_OK) != 0) program = call.tool();
    // The bytes of every argument as they are, program text and UTF-8 alike:
    // the native file system takes a name's bytes unchanged.
    std::vector<std::string> words{program};
    for (const ToolCall::Argument& a : call.arguments())
        words.push_back(a.value);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        return false;
    }
    // Read to the end of the pipe (every copy of its other end closed), then
    // collect the tool.
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace runner
} // namespace tansy
