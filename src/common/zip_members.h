// Reads single members out of a ZIP archive held in memory: enough for a
// downloaded archive of which a few files are wanted. Stored and deflated
// members are read; an archive cut short, a member whose data does not match
// its checksum or length, ZIP64 and encrypted members are refused, each with
// a reason in words.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// The largest member read, so that a hostile archive cannot ask for more
// memory than any file we want from one could need.
inline constexpr size_t kZipMemberLimit = 64u * 1024 * 1024;

// Fills content with the member named exactly name ("/" separators, as the
// archive writes them); false with problem set otherwise.
bool readZipMember(std::string_view archive, std::string_view name, std::string& content,
                   std::string& problem);

} // namespace tansy
