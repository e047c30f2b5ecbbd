#include "common/app_identity.h"

#include "common/text.h"

#include <string>

namespace tansy {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLatinLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

PackageNameProblem packageNameProblem(std::string_view name) {
    if (name.empty()) return PackageNameProblem::kEmpty;
    if (name.find('.') == std::string_view::npos) return PackageNameProblem::kOnePart;
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        const std::string_view part =
            name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) return PackageNameProblem::kEmptyPart;
        if (!isLatinLetter(part.front())) return PackageNameProblem::kPartStart;
        for (char c : part)
            if (!isLatinLetter(c) && !isDigit(c) && c != '_')
                return PackageNameProblem::kBadCharacter;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return PackageNameProblem::kNone;
}

bool isValidVersionCode(std::string_view code) {
    if (code.empty() || code.size() > kMaxVersionCodeDigits) return false;
    for (char c : code)
        if (!isDigit(c)) return false;
    return true;
}

bool isPlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    // A device name stays the device whatever follows its first dot.
    const std::string stem = ansiUpper(trimBlanks(name.substr(0, name.find('.'))));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return false;
    if (stem.size() == 4 && (startsWith(stem, "COM") || startsWith(stem, "LPT")) &&
        stem[3] >= '1' && stem[3] <= '9')
        return false;
    return true;
}

} // namespace tansy
