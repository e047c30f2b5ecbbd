#include "net/tools_message.h"

#include "config/install_layout.h"

namespace tansy {

std::string missingToolsMessage(const std::vector<std::string>& missing,
                                std::string_view downloadSite) {
    const std::string product = kProductName;
    std::string list;
    for (const std::string& row : missing)
        list += "- " + row + "\r";
    return "Some of the tools needed by " + product + " are missing!" + "\r\r" +
           "Please re-install " + product + " from " + std::string(downloadSite) + " " +
           "and make sure of the existence of the following tools in " +
           "the installation folder:" + "\r" + list + std::string(30, ' ');
}

} // namespace tansy
