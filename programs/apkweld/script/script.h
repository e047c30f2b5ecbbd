// The build script: reading it with a real XML parser and checking it
// against the element vocabulary before anything is touched.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace apkweld {

struct ScriptElement {
    std::string name;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> attributes; // entities resolved
    std::string text;                                             // for <item>
    std::vector<ScriptElement> children;

    // The attribute's value, or empty when it is absent.
    std::string attr(const std::string &key) const;
    bool has(const std::string &key) const;
};

struct Script {
    std::string localFolder; // empty when the script sets none
    std::string baseApk;
    std::string targetApk;
    int baseLine = 0;
    std::vector<ScriptElement> edits; // the children of use_base_apk, in order
};

struct ScriptResult {
    bool ok = false;
    std::string error; // plain words, naming the line
    Script script;
};

// Parses the text of a script (UTF-8, with or without byte order mark) and
// checks every element and attribute against the vocabulary.
ScriptResult parseScript(const std::string &text);

// " (line N)": what a message about an element ends with.
std::string at(const ScriptElement &e);

} // namespace apkweld
