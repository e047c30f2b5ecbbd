// The process environment.
#pragma once

#include <string>

namespace tansy {

// The value of an environment variable of this process; empty when it is not
// set. On Windows this is the process environment itself: the C runtime's
// copy does not see changes made through SetEnvironmentVariable.
std::string environmentValue(const char* name);

} // namespace tansy
