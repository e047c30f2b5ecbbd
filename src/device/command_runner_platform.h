// What the portable runner needs from each platform.
#pragma once

#include "device/command_runner.h"

#include <string>

namespace tansy::runner {

std::string temporaryFolder();
// The content of "temp.bat" for this platform, in the encoding its command
// interpreter reads; false when the command or the folder holds a character
// that encoding cannot carry (the command must then not run).
bool scriptText(std::string_view command, std::string_view workingFolder, bool captured,
                std::string& text);
// Starts the script hidden; 0 when it could not be started.
ProcessHandle startScript(const std::string& scriptPath);
// As waitForProcess, and returns the process's exit status (-1 when it
// cannot be read).
int waitForExit(ProcessHandle handle);
// Runs the tool hidden in the working folder until it ends, its standard
// output and error collected in output, while the calling thread's window
// messages keep flowing; false when it was not found or could not start.
bool runTool(const ToolCall& call, const std::string& workingFolder, std::string& output);

} // namespace tansy::runner
