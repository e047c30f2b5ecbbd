#include "config/ini_file.h"

#include "platform/files.h"
#include "common/text.h"

#include <vector>

namespace tansy {
namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line =
            text.substr(pos, (end == std::string_view::npos ? text.size() : end) - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

std::string_view trimSpace(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return ansiLower(a) == ansiLower(b);
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    std::string_view t = trimSpace(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    std::size_t close = t.find(']');
    std::string_view name = t.substr(1, close == std::string_view::npos ? t.npos : close - 1);
    return trimSpace(name);
}

// The key of a "key=value" line, or nothing (comments, blank lines).
std::optional<std::string_view> keyOf(std::string_view line) {
    std::string_view t = trimSpace(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trimSpace(line.substr(0, eq));
}

} // namespace

std::optional<std::string> readIniValue(std::string_view iniText, std::string_view section,
                                        std::string_view key) {
    bool inSection = false;
    for (std::string_view line : splitLines(iniText)) {
        if (auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        auto k = keyOf(line);
        if (k && sameName(*k, key)) return std::string(line.substr(line.find('=') + 1));
    }
    return std::nullopt;
}

std::string setIniValue(std::string_view iniText, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::vector<std::string> lines;
    for (std::string_view l : splitLines(iniText))
        lines.emplace_back(l);

    // Only the first section of that name is written to, as readers take
    // the first match too.
    std::size_t sectionLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionOf(lines[i]);
        if (name && sameName(*name, section)) {
            sectionLine = i;
            break;
        }
    }
    std::string entry = std::string(key) + "=" + std::string(value);
    if (sectionLine == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    } else {
        std::size_t lastEntry = sectionLine;
        bool replaced = false;
        for (std::size_t i = sectionLine + 1; i < lines.size() && !sectionOf(lines[i]); ++i) {
            auto k = keyOf(lines[i]);
            if (k && sameName(*k, key)) {
                lines[i] = lines[i].substr(0, lines[i].find('=') + 1) + std::string(value);
                replaced = true;
                break;
            }
            if (!trimSpace(lines[i]).empty()) lastEntry = i;
        }
        if (!replaced)
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

bool writeIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
    std::string text;
    // A missing file starts empty; one that exists but cannot be read is left
    // alone rather than replaced by a file holding only this key.
    if (!files::readWholeFile(path, text) && files::fileExists(path)) return false;
    return files::replaceFileContent(path, setIniValue(text, section, key, value));
}

} // namespace tansy
