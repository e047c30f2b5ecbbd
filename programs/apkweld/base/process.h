// Runs one outside tool and collects what it prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace apkweld {

struct Command {
    std::string program;           // bare name (searched on PATH) or full path
    std::vector<std::string> args; // one entry per argument, never pre-quoted
};

struct ProcessResult {
    bool started = false; // false: the program could not be started at all
    int exitCode = -1;
    std::string output;   // standard output and standard error, interleaved
};

// Called with each piece of output as it arrives (for the verbose console).
using OutputSink = std::function<void(const std::string &)>;

// Environment variables set for the child only, e.g. a keystore password
// handed to the signer by name so it never appears on a command line.
using ExtraEnvironment = std::vector<std::pair<std::string, std::string>>;

ProcessResult runProcess(const Command &command, const ExtraEnvironment &env,
                         const OutputSink &sink);

} // namespace apkweld
