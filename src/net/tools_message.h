// The message that lists the tool files missing from the installation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// missing: the ToolsTable rows that do not exist, in table order.
std::string missingToolsMessage(const std::vector<std::string>& missing,
                                std::string_view downloadSite);

} // namespace tansy
