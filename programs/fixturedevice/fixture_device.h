// A fixture device for the stand-ins: a folder with "device.ini" (key=value
// lines) and "storage/", which stands for the device's file system root, so
// that the device path /sdcard/x is storage/sdcard/x.
#pragma once

#include <map>
#include <string>

namespace fixture {

class Device {
  public:
    // False when the folder has no readable "device.ini".
    bool load(const std::string& folder);

    std::string setting(const std::string& key, const std::string& fallback = "") const;
    int number(const std::string& key, int fallback) const;
    bool has(const std::string& key) const { return settings_.count(key) != 0; }
    // A file named by a setting, relative to the device folder; empty text
    // when the setting is absent.
    std::string settingFile(const std::string& key, bool& found) const;

    // The host path of a device path; false for a path that would leave the
    // storage folder.
    bool hostPath(const std::string& devicePath, std::string& path) const;
    bool readFile(const std::string& devicePath, std::string& content) const;

    // "ls PATH": one name per line; false when the folder does not exist.
    bool plainLs(const std::string& devicePath, std::string& out) const;
    // "ls -l -R PATH" as a device prints it: a block per folder (header, then
    // one long-form line per entry), blocks separated by a blank line; the
    // headers below the listed path join with "/", so a path given with a
    // trailing "/" yields a doubled "/". Style "toybox" (default) or "toolbox".
    bool recursiveListing(const std::string& devicePath, std::string& out) const;
    // Every folder ("/" at the end) and file below the root, relative to it,
    // the root's "Android" folder left out; one per line.
    std::string relativeFileList(const std::string& rootPath) const;

  private:
    std::string folder_;
    std::map<std::string, std::string> settings_;
};

// LF line ends turned into CR LF.
std::string withCrLf(const std::string& text);
bool readWhole(const std::string& path, std::string& content);
bool writeWhole(const std::string& path, const std::string& content);
void appendLine(const std::string& path, const std::string& line);

} // namespace fixture
