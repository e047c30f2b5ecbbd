#include "fixture_device.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace fixture {
namespace {

struct Entry {
    std::string name;
    bool folder;
    uintmax_t size;
};

std::vector<Entry> entriesOf(const fs::path& dir) {
    std::vector<Entry> entries;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        bool folder = e.is_directory();
        entries.push_back({e.path().filename().u8string(), folder, folder ? 0 : e.file_size()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

std::string longLine(const Entry& e, bool toybox) {
    char line[512];
    const char* time = "2024-03-01 10:15";
    if (toybox)
        std::snprintf(line, sizeof line, "%s %u root sdcard_rw %6llu %s %s\n",
                      e.folder ? "drwxrwx--x" : "-rw-rw----", e.folder ? 2u : 1u,
                      static_cast<unsigned long long>(e.folder ? 4096 : e.size), time,
                      e.name.c_str());
    else if (e.folder)
        std::snprintf(line, sizeof line, "drwxrwxr-x system   sdcard_rw          %s %s\n", time,
                      e.name.c_str());
    else
        std::snprintf(line, sizeof line, "-rwxrwxr-x system   sdcard_rw %8llu %s %s\n",
                      static_cast<unsigned long long>(e.size), time, e.name.c_str());
    return line;
}

void listBlock(const fs::path& dir, const std::string& header, bool toybox, std::string& out) {
    std::vector<Entry> entries = entriesOf(dir);
    if (!out.empty()) out += "\n";
    out += header + ":\n";
    if (toybox) {
        uintmax_t blocks = 0;
        for (const Entry& e : entries)
            blocks += (e.folder ? 4096 : e.size + 4095) / 4096 * 4;
        out += "total " + std::to_string(blocks) + "\n";
    }
    for (const Entry& e : entries)
        out += longLine(e, toybox);
    for (const Entry& e : entries)
        if (e.folder) listBlock(dir / fs::u8path(e.name), header + "/" + e.name, toybox, out);
}

void collect(const fs::path& dir, const std::string& prefix, bool atRoot,
             std::vector<std::string>& folders, std::vector<std::string>& files) {
    for (const Entry& e : entriesOf(dir)) {
        if (e.folder) {
            if (atRoot && e.name == "Android") continue;
            folders.push_back(prefix + e.name + "/");
            collect(dir / fs::u8path(e.name), prefix + e.name + "/", false, folders, files);
        } else {
            files.push_back(prefix + e.name);
        }
    }
}

} // namespace

bool readWhole(const std::string& path, std::string& content) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return true;
}

bool writeWhole(const std::string& path, const std::string& content) {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

void appendLine(const std::string& path, const std::string& line) {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::app);
    out << line << "\n";
}

std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool Device::load(const std::string& folder) {
    folder_ = folder;
    std::string text;
    if (folder.empty() || !readWhole((fs::u8path(folder) / "device.ini").u8string(), text))
        return false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq != std::string::npos) settings_[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

std::string Device::setting(const std::string& key, const std::string& fallback) const {
    auto it = settings_.find(key);
    return it == settings_.end() ? fallback : it->second;
}

int Device::number(const std::string& key, int fallback) const {
    auto it = settings_.find(key);
    return it == settings_.end() ? fallback : std::atoi(it->second.c_str());
}

std::string Device::settingFile(const std::string& key, bool& found) const {
    std::string content;
    found = has(key) && readWhole((fs::u8path(folder_) / setting(key)).u8string(), content);
    return content;
}

bool Device::hostPath(const std::string& devicePath, std::string& path) const {
    fs::path p = fs::u8path(folder_) / "storage";
    std::stringstream parts(devicePath);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == ".." || part.find('\\') != std::string::npos ||
            part.find(':') != std::string::npos)
            return false;
        p /= fs::u8path(part);
    }
    path = p.u8string();
    return true;
}

bool Device::readFile(const std::string& devicePath, std::string& content) const {
    std::string path;
    std::error_code ec;
    return hostPath(devicePath, path) && fs::is_regular_file(fs::u8path(path), ec) &&
           readWhole(path, content);
}

bool Device::plainLs(const std::string& devicePath, std::string& out) const {
    std::string path;
    std::error_code ec;
    if (!hostPath(devicePath, path) || !fs::is_directory(fs::u8path(path), ec)) return false;
    out.clear();
    for (const Entry& e : entriesOf(fs::u8path(path)))
        out += e.name + "\n";
    return true;
}

bool Device::recursiveListing(const std::string& devicePath, std::string& out) const {
    std::string path;
    std::error_code ec;
    if (!hostPath(devicePath, path) || !fs::is_directory(fs::u8path(path), ec)) return false;
    out.clear();
    listBlock(fs::u8path(path), devicePath, setting("ls_style", "toybox") != "toolbox", out);
    return true;
}

std::string Device::relativeFileList(const std::string& rootPath) const {
    std::string path;
    if (!hostPath(rootPath, path)) return {};
    std::vector<std::string> folders, files;
    collect(fs::u8path(path), "", true, folders, files);
    std::string out;
    for (const auto& f : folders)
        out += f + "\n";
    for (const auto& f : files)
        out += f + "\n";
    return out;
}

} // namespace fixture
