// The update descriptor "lastversion.dat" on the update server and the
// decisions taken from it: whether an update is offered, whether it is
// mandatory, how large the updater is and which digest it must have.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

struct UpdateInfo {
    std::string newestVersion; // field 1, e.g. "v2016-07-27"
    bool mandatory = false;    // field 2 is exactly "1"
    long long updaterSize = 0; // field 3; 0 when absent or not a number
    std::string updaterDigest; // field 4, compared letter case included
};

enum class DescriptorStatus {
    Usable,
    Empty,    // nothing came (no network, server down)
    HtmlPage, // starts with "<": an error or proxy page instead of the file
};

struct DescriptorReading {
    DescriptorStatus status = DescriptorStatus::Empty;
    UpdateInfo info;
};

// Reads the descriptor's first line (up to the first CR or LF), whose fields
// are separated by ";". Missing fields stay empty or 0: a truncated
// descriptor still reads, and its empty digest then never matches.
DescriptorReading readUpdateDescriptor(std::string_view text);

// Plain character-by-character comparison, as versions have always been
// compared here ("v2016-08-01" > "v2016-07-27", "1.6.0_45" < "1.7").
bool isLaterVersion(std::string_view candidate, std::string_view current);

// An update is offered for a usable descriptor whose version is later than
// ours, or for any usable descriptor in test mode.
bool updateOffered(const DescriptorReading& reading, std::string_view ownVersion, bool testMode);

// Test mode: the program's arguments, lower-cased, are exactly "-testupdate".
bool isTestUpdateSwitch(std::string_view arguments);

} // namespace tansy
