// The write test run before anything is created in the home directory.
#pragma once

#include <string>

namespace tansy {

// Creates homeDirectory + "dummy.test" (one line "null") and removes it
// again; true when the whole line could be written. Leaves no file of its
// own behind, whether it succeeds or not.
bool canWriteInFolder(const std::string& homeDirectory);

// What the user is told when the test fails (lines separated by CR).
std::string notWritableMessage(const std::string& homeDirectory);

} // namespace tansy
