// What the portable runner needs from each platform.
#pragma once

#include "device/command_runner.h"

#include <string>

namespace tansy::runner {

std::string temporaryFolder();
// The content of "temp.bat" for this platform.
std::string scriptText(std::string_view command, std::string_view workingFolder, bool captured);
// Starts the script hidden; 0 when it could not be started.
ProcessHandle startScript(const std::string& scriptPath);

} // namespace tansy::runner
