/*
 * Finds elements and attributes by plain substring search on a lowercased copy, then cuts the
 * result from the original text so the stored letter case survives. This depends on lowercasing
 * keeping every byte at its position.
 */
#include "language/xml_scan.h"

#include "common/text.h"

namespace tansy {

std::string xmlElementText(std::string_view text, std::string_view tagStart) {
    const std::string lower = ansiLower(text);
    const std::string open = "<" + ansiLower(tagStart);
    std::size_t a = lower.find(open);
    if (a == std::string::npos) return {};

    // The closing tag name is tagStart up to its first space: label id="3" closes with </label>.
    std::string_view name = tagStart.substr(0, tagStart.find(' '));
    const std::string close = "</" + ansiLower(name) + ">";

    std::size_t from = a + open.size();
    std::size_t c = lower.find("/>", from);
    std::size_t d = lower.find('>', from);
    if (d == std::string::npos) return {};
    // A "/>" that sits directly before the first ">" marks an empty element.
    if (c != std::string::npos && c + 1 == d) return {}; // <tag ... />

    // The first matching closing tag ends the text, so a nested element of the same name cuts it
    // short.
    std::size_t e = lower.find(close, d + 1);
    if (e == std::string::npos) return {};
    return std::string(text.substr(d + 1, e - d - 1));
}

std::string xmlAttribute(std::string_view text, std::string_view name) {
    const std::string lower = ansiLower(text);
    const std::string n = ansiLower(name);
    const std::string patterns[] = {n + "=\"", n + "='", n + " = \"", n + " = '"};
    for (const std::string& p : patterns) {
        std::size_t at = lower.find(p);
        if (at == std::string::npos) continue;
        std::size_t start = at + p.size();
        std::size_t end = text.find(p.back(), start);
        if (end == std::string_view::npos) return {};
        return std::string(text.substr(start, end - start));
    }
    return {};
}

} // namespace tansy
