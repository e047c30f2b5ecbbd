// A program started in a normal, visible window (the verbose rebuild's
// console), not waited for; behind a replaceable function so that tests can
// answer it instead of starting a program.
#pragma once

#include <functional>
#include <string>

namespace tansy {

// False when it could not be started.
using VisibleStartHandler =
    std::function<bool(const std::string& program, const std::string& parameters)>;
bool startVisible(const std::string& program, const std::string& parameters);
// An empty handler restores the real start.
void setVisibleStartHandler(VisibleStartHandler handler);

} // namespace tansy
