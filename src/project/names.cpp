/*
 * Turns the free-text app name into plain ASCII letters and digits, then builds the default
 * package name and version code from that. projectBaseName folds accents before it filters, so the
 * letters of "Café" survive keepAlphanumerics instead of losing "é". It then falls back to a
 * hash-based name and adds a prefix to device names. defaultPackageName builds on that result.
 */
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
        // Control characters and the space are copied before any fold lookup.
        if (u < 0x21) {
            out += c;
            continue;
        }
        // Two characters back means a base letter and a separate accent.
        const std::string composite = foldAnsiChar(c, FoldMapping::composite);
        // Only the base letter is kept, so "é" becomes "e" and the separate accent is dropped.
        if (composite.size() == 2) {
            out += composite[0];
            continue;
        }
        if (u < 0x7F) {
            out += c;
            continue;
        }
        // Characters from 0x7F up that are not accented letters: a two-character expansion
        // replaces a ligature ("œ" -> "oe"), and any other result leaves the character as it was.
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
    // base always has a first character here, since projectBaseName falls back to "App" plus hash
    // digits when nothing is left.
    return "com.nuv." + (isDigit(base.front()) ? "app" + base : base);
}

std::string defaultVersionCode(std::string_view versionName) {
    // Dots are removed, then the result is padded or cut: "1.2" -> "12" -> "0012"; "1.2.3" ->
    // "123" -> "0123".
    std::string code = replaceAll(versionName, ".", "");
    if (code.size() < 4) code.insert(0, 4 - code.size(), '0');
    if (code.size() > kMaxVersionCodeDigits) code.resize(kMaxVersionCodeDigits);
    return code;
}

const char* boolText(int32_t flag) {
    return flag != 0 ? "true" : "false";
}

} // namespace tansy
