// The process's start-up sequence and the values it fixes for the whole run.
// Tests run it in-process against folders of their own.
#pragma once

#include <string>

namespace tansy {

struct StartupOptions {
    std::string exePath;         // the program file (full path, ANSI)
    std::string localAppData;    // the shell's local application data folder
    std::string shippedChecksum; // MD5 of the base APK shipped in tools\ (upper case)
};

// The values of this process: its own file, the shell's folder, the digest
// generated from the shipped base APK.
StartupOptions processStartupOptions();

// Runs the start-up sequence and the main window until it has closed;
// returns the process's exit code (0).
int runProgram(const StartupOptions& options);

} // namespace tansy
