#include "bridge_script.h"

#include <cctype>
#include <sstream>

namespace tansy::bridge {

std::string shellQuote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

bool isDrivePath(const std::string& arg) {
    return arg.size() >= 3 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':' &&
           (arg[2] == '\\' || arg[2] == '/');
}

std::string toolNameFromModulePath(const std::string& modulePath) {
    size_t slash = modulePath.find_last_of("\\/");
    std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

std::string hostProgramFor(const std::string& name, const std::string& mapText) {
    std::istringstream in(mapText);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (line.substr(0, eq) == name) return line.substr(eq + 1);
    }
    return name;
}

std::string buildScript(const std::string& toolName, const std::string& hostProgram,
                        const std::vector<std::string>& hostArgs, const ScriptPaths& paths) {
    const std::string done = shellQuote(paths.doneFile);
    std::string s;
    s += "finish() { echo \"$1\" > " + done + ".tmp && mv -f " + done + ".tmp " + done + "; }\n";
    s += "cd " + shellQuote(paths.workFolder) + " 2>/dev/null || cd /\n";
    for (const auto& [name, value] : paths.environment)
        s += "export " + name + "=" + shellQuote(value) + "\n";
    s += "if ! command -v " + shellQuote(hostProgram) + " >/dev/null 2>&1; then\n";
    s += "  echo " + shellQuote(toolName + ": the host program " + hostProgram +
                                " is not installed on this machine") +
         " > " + shellQuote(paths.errFile) + "\n";
    s += "  : > " + shellQuote(paths.outFile) + "\n";
    s += "  finish 127; exit 0\nfi\n";
    s += shellQuote(hostProgram);
    for (const std::string& a : hostArgs) s += " " + shellQuote(a);
    s += " > " + shellQuote(paths.outFile) + " 2> " + shellQuote(paths.errFile) + " < /dev/null\n";
    s += "finish $?\n";
    return s;
}

} // namespace tansy::bridge
