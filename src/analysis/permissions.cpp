#include "analysis/permissions.h"

#include "common/text.h"
#include "platform/files.h"

#include <initializer_list>

namespace tansy {

namespace {

struct KeywordRow {
    const char* keyword;
    std::initializer_list<int> rows;
};

// Rows 17 (ACCESS_NETWORK_STATE) and 20 (CHANGE_WIFI_STATE) are the user's
// choice alone: no command gives them away.
const KeywordRow kStatementKeywords[] = {
    {"STT.", {1, 11}},      {"TTS.", {1}},           {"EMAIL.SEND", {1}},
    {"FTP.", {1}},          {"GRABFILE", {1}},       {"GRABURL", {1}},
    {"HTTP.POST", {1}},     {"SOCKET.", {1}},        {"HTML.", {1}},
    {"GPS.", {2, 3, 4, 5}}, {"VIBRATE", {6}},        {"WAKELOCK", {7}},
    {"GR.CAMERA.", {8}},    {"BT.", {9, 10}},        {"ONBTREADREADY", {9, 10}},
    {"PHONE.", {12}},       {"MYPHONENUMBER", {12}}, {"DEVICE", {12, 4, 5}},
    {"SMS.READ", {13}},     {"SMS.SEND", {14}},      {"SMS.RCV.", {15}},
    {"PHONE.CALL", {16}},   {"DUMPSYS", {18}},       {"WIFI.INFO", {19}},
};

// Every statement of the program starts a line afterwards. Colons inside
// strings and comments split too: the search is a plain text search. Each
// line after a break loses its leading tabs, then its leading blanks: a line
// indented by a blank then a tab keeps that tab. The text before the first
// break stays as it is. One pass, however deep the indentation.
std::string normaliseStatements(std::string_view upperText) {
    std::string text;
    text.reserve(upperText.size());
    for (size_t i = 0; i < upperText.size(); ++i) {
        char c = upperText[i];
        if (c == '\r' && i + 1 < upperText.size() && upperText[i + 1] == '\n') continue;
        if (c != '\n' && c != ':') {
            text += c;
            continue;
        }
        text += '\n';
        size_t next = i + 1;
        while (next < upperText.size() && upperText[next] == '\t')
            ++next;
        while (next < upperText.size() && upperText[next] == ' ')
            ++next;
        i = next - 1;
    }
    return text;
}

bool startsAStatement(const std::string& text, const std::string& keyword) {
    return startsWith(text, keyword) || text.find("\n" + keyword) != std::string::npos;
}

} // namespace

std::vector<bool> permissionsNeededBy(std::string_view programText) {
    std::vector<bool> flags(kPermissionCount, false);
    flags[0] = true;
    const std::string text = normaliseStatements(ansiUpper(programText));
    for (const KeywordRow& k : kStatementKeywords)
        if (startsAStatement(text, k.keyword))
            for (int row : k.rows)
                flags[static_cast<size_t>(row)] = true;
    if (text.find("VERSION$") != std::string::npos) flags[12] = true;
    return flags;
}

void detectPermissions(Project& project, const std::string& path) {
    std::string text;
    if (path.empty()) {
        project.sourceAnalysed = false;
    } else {
        if (files::fileExists(path)) files::readWholeFile(path, text);
        project.sourceAnalysed = true;
    }
    const std::vector<bool> flags = permissionsNeededBy(text);
    for (int row = 0; row < kPermissionCount; ++row)
        project.app.setValue(ProjectApp::permission(row), flags[static_cast<size_t>(row)] ? 1 : 0);
}

} // namespace tansy
