// The judgement of "java -version" output: is there a runtime the tools can
// use, and the messages shown when there is not.
#pragma once

#include <string>
#include <string_view>

namespace tansy {

enum class JavaVerdict {
    Missing, // no runtime answered (or something that is not a Java runtime)
    TooOld,  // older than 1.7
    Usable,
};

struct JavaProbe {
    JavaVerdict verdict = JavaVerdict::Missing;
    std::string version; // between the first two double quotes; empty when there are none
};

// A runtime counts when its output holds "Runtime Environment" and either
// "Java(TM)" or "OpenJDK": the open builds run the tools just as well. The
// version is judged only when the output quotes one.
JavaProbe judgeJavaOutput(std::string_view output);

// What the start-up checks found, kept for the program run (the about
// screen tells it): only the apktool route of a build needs Java.
struct JavaFound {
    bool probed = false; // the start-up checks ran the probe
    bool found = false;
    std::string version; // empty when the output quoted none
};
JavaFound& javaFound();

// Style 48 boxes, followed by the Java download page.
std::string javaMissingMessage();
std::string javaTooOldMessage(std::string_view version);

} // namespace tansy
