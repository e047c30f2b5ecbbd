// The texts of the about screen's five pages, in the rich-label markup.
#pragma once

#include <string>

namespace tansy {

struct SystemFacts {
    std::string nuvVersion; // of the base APK, e.g. "v01.88.01"
    std::string osName;
    int osBitness = 32;
    int cpuBitness = 32;
    // What the start-up checks found of Java (told only when they looked).
    bool javaProbed = false;
    bool javaFound = false;
    std::string javaVersion;
};

// The tab captions, in order; never translated.
inline constexpr const char* kAboutTabs[5] = {"Buy me a beer", "Changelog", "Thanks", "Components",
                                              "License"};

std::string aboutNotePage();
// "You are currently running ..." then the version history.
std::string aboutChangelogPage(const SystemFacts& facts);
std::string aboutSystemLine(const SystemFacts& facts);
// Whether Java was found, and what it is still used for.
std::string aboutJavaLine(const SystemFacts& facts);
std::string aboutThanksPage();
std::string aboutComponentsPage();
// The licence the sources carry, in full, then where the sources are.
std::string aboutLicencePage();
// A plain text as markup: blank lines end paragraphs (a blank line stays
// between them), the lines inside a paragraph flow together.
std::string licenceMarkup(const std::string& text);

} // namespace tansy
