// The read-me window's text: the help of one connection kind in markup.
#pragma once

#include <string>

namespace tansy {

// The language file's block of the read-me for a connection kind: 201 for a
// folder of the computer (1), 211 for WiFi (2), 221 otherwise.
int readMeScreen(int connectionKind);

// "[font:l,8][black]" + help; for WiFi the invitation and the companion
// app's store address follow. Every CR LF becomes a line break and every
// "XXX" the home directory without its trailing "\".
std::string readMeMarkup(int connectionKind, const std::string& help,
                         const std::string& storeInvitation, const std::string& storeAddress,
                         const std::string& homeDirectory);

} // namespace tansy
