// The two text scanners with which every text is looked up in a language
// file: no XML parser and no index, just the first match in the text.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// Inner text of the first element whose opening tag begins with tagStart
// (compared without regard to letter case), as stored. Empty when there is
// no such element, when it is written as an empty element ("/>"), or when
// its closing tag is missing.
std::string xmlElementText(std::string_view text, std::string_view tagStart);

// Value of the first attribute called name: the patterns name="..., name='...,
// name = "... and name = '... are tried in that order and the first one that
// occurs anywhere decides. Empty when none occurs or the value is unterminated.
std::string xmlAttribute(std::string_view text, std::string_view name);

} // namespace tansy
