/*
 * Runs a tool with posix_spawnp: one pipe receives both its standard output and standard error,
 * standard input comes from /dev/null, and the child's environment is ours with the extra
 * variables put in. The parent reads the pipe until end of file, handing each piece to the sink as
 * it arrives, and then waits for the exit status.
 */
#include "base/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace apkweld {

namespace {

// The child's environment: ours with the extra variables replaced or added.
std::vector<std::string> childEnvironment(const ExtraEnvironment &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto &[name, value] : extra)
            if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    for (const auto &[name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

} // namespace

ProcessResult runProcess(const Command &command, const ExtraEnvironment &extra,
                         const OutputSink &sink) {
    ProcessResult result;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copies onto descriptors 1 and 2
    // are made without the flag, so only those reach the tool.
    if (pipe2(fds, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> args{command.program};
    args.insert(args.end(), command.args.begin(), command.args.end());
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment(extra);
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, command.program.c_str(), &actions, nullptr, argv.data(),
                          envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed here, or the read loop below would never see end of
    // file after the child exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return result;
    }
    result.started = true;

    char buffer[4096];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        // A signal interrupting read is retried; zero means every write end is closed, and a real
        // error also ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string piece(buffer, static_cast<size_t>(n));
        result.output += piece;
        if (sink) sink(piece);
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        // posix_spawnp reports a missing program this way on some systems.
        if (result.exitCode == 127 && result.output.empty()) result.started = false;
    }
    return result;
}

} // namespace apkweld
