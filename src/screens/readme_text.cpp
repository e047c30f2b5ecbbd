/*
 * Picks the read-me's text block for a connection kind and turns its help, plus the WiFi store
 * lines, into markup with line breaks and the home folder filled in.
 */
#include "screens/readme_text.h"

#include "common/text.h"

namespace tansy {

int readMeScreen(int connectionKind) {
    if (connectionKind == 1) return 201;
    if (connectionKind == 2) return 211;
    return 221;
}

std::string readMeMarkup(int connectionKind, const std::string& help,
                         const std::string& storeInvitation, const std::string& storeAddress,
                         const std::string& homeDirectory) {
    std::string text = "[font:l,8][black]" + help;
    if (connectionKind == 2)
        text += "\r\n[eop]" + storeInvitation + "\r\n" + storeAddress + "[eop][eol]";
    // Done after the WiFi append so that its CR LF pairs become breaks too.
    text = replaceAll(text, "\r\n", "[eol]");
    std::string home = homeDirectory;
    if (!home.empty() && home.back() == '\\') home.pop_back();
    return replaceAll(text, "XXX", home);
}

} // namespace tansy
