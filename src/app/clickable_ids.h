// The text of "<id>" tokens that marks the controls showing the hand cursor.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

std::string clickableToken(int id);
bool hasClickableId(std::string_view ids, int id);
// Appends the token unless it is there already.
void addClickableId(std::string& ids, int id);

} // namespace tansy
