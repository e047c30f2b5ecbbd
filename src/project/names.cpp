#include "project/names.h"

#include "common/md5.h"
#include "common/text.h"
#include "platform/fold.h"

namespace tansy {

std::string foldAccents(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x21) {
            out += c;
            continue;
        }
        // Two characters back means a base letter and a separate accent.
        const std::string composite = foldAnsiChar(c, FoldMapping::composite);
        if (composite.size() == 2) {
            out += composite[0];
            continue;
        }
        if (u < 0x7F) {
            out += c;
            continue;
        }
        const std::string expanded = foldAnsiChar(c, FoldMapping::expandLigatures);
        if (expanded.size() == 2)
            out += expanded;
        else
            out += c;
    }
    return out;
}

std::string keepAlphanumerics(std::string_view text) {
    std::string out;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    return out;
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLatinLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string projectBaseName(const Project& project) {
    const std::string name = project.app.text(ProjectApp::appName);
    std::string base = keepAlphanumerics(foldAccents(name));
    // Files named ".nuv" and ".apk", and an empty app folder, would follow.
    if (base.empty()) base = "App" + md5Hex(name).substr(0, 8);
    // "Con" or "Com1" would name a device, not a file or a folder.
    if (!isPlainFolderName(base)) base.insert(0, "App");
    return base;
}

std::string defaultPackageName(const Project& project) {
    const std::string base = projectBaseName(project);
    return "com.nuv." + (isDigit(base.front()) ? "app" + base : base);
}

std::string defaultVersionCode(std::string_view versionName) {
    std::string code = replaceAll(versionName, ".", "");
    if (code.size() < 4) code.insert(0, 4 - code.size(), '0');
    if (code.size() > kMaxVersionCodeDigits) code.resize(kMaxVersionCodeDigits);
    return code;
}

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

const char* boolText(int32_t flag) {
    return flag != 0 ? "true" : "false";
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
