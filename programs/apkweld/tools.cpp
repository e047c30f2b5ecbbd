#include "tools.h"

#include <utility>

namespace apkweld {

Toolbox::Toolbox(Platform platform, std::string toolsFolder)
    : platform_(platform), tools_(std::move(toolsFolder)) {}

Command Toolbox::jar(const std::string &name, std::vector<std::string> args) const {
    if (platform_ == Platform::Native) return {name, std::move(args)};
    std::vector<std::string> all{"-jar", tools_ + name + ".jar"};
    all.insert(all.end(), args.begin(), args.end());
    return {"java", std::move(all)};
}

Command Toolbox::exe(const std::string &name, std::vector<std::string> args) const {
    if (platform_ == Platform::Native) return {name, std::move(args)};
    return {tools_ + name + ".exe", std::move(args)};
}

Command Toolbox::decode(const std::string &apk, const std::string &outFolder) const {
    return jar("apktool", {"d", "-f", "-o", outFolder, apk});
}

Command Toolbox::build(const std::string &folder, const std::string &outApk) const {
    return jar("apktool", {"b", "-o", outApk, folder});
}

Command Toolbox::align(const std::string &in, const std::string &out) const {
    return exe("zipalign", {"-f", "-p", "4", in, out});
}

namespace {
std::vector<std::string> signSchemes() {
    return {"--v1-signing-enabled", "true", "--v2-signing-enabled", "true",
            "--v3-signing-enabled", "true", "--v4-signing-enabled", "false"};
}
} // namespace

Command Toolbox::signWithKeystore(const std::string &in, const std::string &out,
                                  const std::string &keystore) const {
    std::string pass = std::string("env:") + kSignPasswordVariable;
    std::vector<std::string> args{"sign", "--ks", keystore, "--ks-pass", pass, "--key-pass", pass};
    for (auto &a : signSchemes()) args.push_back(a);
    for (auto a : {std::string("--out"), out, in}) args.push_back(a);
    return jar("apksigner", std::move(args));
}

Command Toolbox::signWithKey(const std::string &in, const std::string &out,
                             const std::string &key, const std::string &cert) const {
    std::vector<std::string> args{"sign", "--key", key, "--cert", cert};
    for (auto &a : signSchemes()) args.push_back(a);
    for (auto a : {std::string("--out"), out, in}) args.push_back(a);
    return jar("apksigner", std::move(args));
}

Command Toolbox::verify(const std::string &apk) const {
    return jar("apksigner", {"verify", "-v", apk});
}

Command Toolbox::makeCertificate(const std::string &config, const std::string &keyPem,
                                 const std::string &cert) const {
    return exe("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "10000",
                           "-config", config, "-keyout", keyPem, "-out", cert});
}

Command Toolbox::makePk8(const std::string &keyPem, const std::string &pk8) const {
    return exe("openssl", {"pkcs8", "-topk8", "-nocrypt", "-inform", "PEM", "-outform", "DER",
                           "-in", keyPem, "-out", pk8});
}

std::string quoteWindowsArgument(const std::string &arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a double quote.
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\'); // they precede the closing quote
    out += '"';
    return out;
}

std::string windowsCommandLine(const Command &command) {
    std::string line = quoteWindowsArgument(command.program);
    for (const auto &a : command.args) line += " " + quoteWindowsArgument(a);
    return line;
}

std::string displayCommandLine(const Command &command, Platform platform) {
    if (platform == Platform::Windows) return windowsCommandLine(command);
    auto quote = [](const std::string &a) {
        if (!a.empty() && a.find_first_of(" \t\n'\"\\$`*?") == std::string::npos) return a;
        std::string out = "'";
        for (char c : a) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string line = quote(command.program);
    for (const auto &a : command.args) line += " " + quote(a);
    return line;
}

} // namespace apkweld
