#include "app/clickable_ids.h"

namespace tansy {

std::string clickableToken(int id) {
    return "<" + std::to_string(id) + ">";
}

bool hasClickableId(std::string_view ids, int id) {
    return ids.find(clickableToken(id)) != std::string_view::npos;
}

void addClickableId(std::string& ids, int id) {
    if (!hasClickableId(ids, id)) ids += clickableToken(id);
}

} // namespace tansy
