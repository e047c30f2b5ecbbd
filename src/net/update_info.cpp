#include "net/update_info.h"

#include "common/text.h"

#include <vector>

namespace tansy {
namespace {

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        size_t cut = line.find(';');
        fields.push_back(line.substr(0, cut));
        if (cut == std::string_view::npos) break;
        line.remove_prefix(cut + 1);
    }
    return fields;
}

// Leading decimal digits, as a number; anything else gives 0 (no progress ring).
long long leadingNumber(std::string_view text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (value > 1'000'000'000'000LL) return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

DescriptorReading readUpdateDescriptor(std::string_view text) {
    DescriptorReading reading;
    if (text.empty()) return reading;
    if (text[0] == '<') {
        reading.status = DescriptorStatus::HtmlPage;
        return reading;
    }
    reading.status = DescriptorStatus::Usable;
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    std::vector<std::string_view> fields = splitFields(line);
    auto field = [&](size_t n) { return n <= fields.size() ? fields[n - 1] : std::string_view(); };
    reading.info.newestVersion = std::string(field(1));
    reading.info.mandatory = field(2) == "1";
    reading.info.updaterSize = leadingNumber(field(3));
    reading.info.updaterDigest = std::string(field(4));
    return reading;
}

bool isLaterVersion(std::string_view candidate, std::string_view current) {
    return candidate.compare(current) > 0;
}

bool updateOffered(const DescriptorReading& reading, std::string_view ownVersion, bool testMode) {
    if (reading.status != DescriptorStatus::Usable) return false;
    return testMode || isLaterVersion(reading.info.newestVersion, ownVersion);
}

bool isTestUpdateSwitch(std::string_view arguments) {
    return ansiLower(arguments) == "-testupdate";
}

} // namespace tansy
