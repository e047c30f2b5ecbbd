#include "project/names.h"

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

std::string projectBaseName(const Project& project) {
    return keepAlphanumerics(foldAccents(project.app.text(ProjectApp::appName)));
}

std::string defaultPackageName(const Project& project) {
    const std::string name = trimBlanks(project.app.text(ProjectApp::appName));
    return "com.nuv." + keepAlphanumerics(foldAccents(name));
}

std::string defaultVersionCode(std::string_view versionName) {
    std::string code = replaceAll(versionName, ".", "");
    if (code.size() < 4) code.insert(0, 4 - code.size(), '0');
    return code;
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
