#include "net/java_probe.h"

#include "config/install_layout.h"
#include "net/update_info.h"

namespace tansy {
namespace {
constexpr char kOldestUsable[] = "1.7";
} // namespace

JavaFound& javaFound() {
    static JavaFound found;
    return found;
}

JavaProbe judgeJavaOutput(std::string_view output) {
    JavaProbe probe;
    bool runtime = output.find("Runtime Environment") != std::string_view::npos;
    bool known = output.find("Java(TM)") != std::string_view::npos ||
                 output.find("OpenJDK") != std::string_view::npos;
    if (!runtime || !known) return probe;
    probe.verdict = JavaVerdict::Usable;
    size_t open = output.find('"');
    if (open == std::string_view::npos) return probe;
    size_t close = output.find('"', open + 1);
    if (close == std::string_view::npos) return probe;
    probe.version = std::string(output.substr(open + 1, close - open - 1));
    if (isLaterVersion(kOldestUsable, probe.version)) probe.verdict = JavaVerdict::TooOld;
    return probe;
}

std::string javaMissingMessage() {
    return std::string("You need to have Java installed on your computer ") + "for " +
           kProductName + " to work." + "\r\r" +
           "Click OK to be redirected to the Java download web page.";
}

std::string javaTooOldMessage(std::string_view version) {
    return "We found a Java Runtime Environment " + std::string(version) + " on your computer." +
           "\r\r" + "You need Java 1.7 or above for " + kProductName + " to work." + "\r\r" +
           "Click OK to upgrade your Java from the official download web page." +
           std::string(30, ' ');
}

} // namespace tansy
