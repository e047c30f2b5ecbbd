#include "apktool/tools.h"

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

Command Toolbox::decode(const std::string &apk, const std::string &outFolder) const {
    return jar("apktool", {"d", "-f", "-o", outFolder, apk});
}

Command Toolbox::build(const std::string &folder, const std::string &outApk) const {
    return jar("apktool", {"b", "-o", outApk, folder});
}

} // namespace apkweld
