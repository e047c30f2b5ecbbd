/*
 * Builds the markup strings of the about screen's pages. Each page function returns one string of
 * rich-label tags such as [font:...], [eol], [eop] and [h:colour], joined with the product,
 * version and address constants. The changelog page embeds a system line and a Java line built
 * from a SystemFacts, so its text depends on what the caller filled in. The components page
 * repeats one private helper per tool, and the licence page turns the plain licence text into
 * paragraphs through licenceMarkup. The functions keep no state, so they can be called in any
 * order and as often as a page is rebuilt.
 */
#include "screens/about_texts.h"

#include "config/install_layout.h"
#include "common/addresses.h"

#include "licence_text.h"

namespace tansy {

std::string aboutNotePage() {
    // The leading std::string lets the + operators append kProgramWebPage. The literal runs
    // between the pluses are joined by the compiler into single strings.
    return std::string("[font:l,14][c][titleBlue][b][i]NUV-BASIC! Tansy APK[/b][/i][eop]") +
           "[font:l,10][black]"
           "Tansy APK is written and looked after by a small team of NUV-BASIC! users, in their "
           "spare time.[eop]"
           "It is free, like the NUV-BASIC! interpreter it builds on: no fee, no advertising, "
           "nothing collected about you.[eop]"
           "If it saves you time, you can help us keep it going with a donation: click the "
           "picture on the left, or visit " +
           kProgramWebPage +
           "[eop]"
           "Thank you for using it, and for every program you turn into an app!";
}

std::string aboutSystemLine(const SystemFacts& f) {
    // std::to_string turns the bitness ints into digits. For example, with osBitness 64 and
    // cpuBitness 32 this gives "... under 64-bit <osName> on a 32-bit architecture.".
    return std::string("[h:yellow]You are currently running ") + kProductName + " " +
           kProgramVersion + " based on NUV-BASIC! " + f.nuvVersion + " under " +
           std::to_string(f.osBitness) + "-bit " + f.osName + " on a " +
           std::to_string(f.cpuBitness) + "-bit architecture.[/h][eop]";
}

std::string aboutJavaLine(const SystemFacts& f) {
    // When the start-up checks did not look for Java, the line is empty, so the changelog page
    // shows only the system line.
    if (!f.javaProbed) return {};
    if (!f.javaFound)
        return "[h:yellow]Java was not found on this computer. Nothing ordinary needs it: only "
               "the apktool route, for what apkweld does not build itself, asks for it.[/h][eop]";
    // An empty javaVersion drops both the version and its trailing space, giving "Java was
    // found..." rather than "Java  was found...".
    return "[h:yellow]Java " + (f.javaVersion.empty() ? std::string() : f.javaVersion + " ") +
           "was found on this computer, for the apktool route of a build.[/h][eop]";
}

std::string aboutChangelogPage(const SystemFacts& facts) {
    // The two status lines come first, above the history, which is headed by the current
    // kProgramVersion.
    return "[font:l,10][black][l][eol]" + aboutSystemLine(facts) + aboutJavaLine(facts) +
           "[font:l,14][eol][titleBlue][b][i]History:[/b][/i][eop]"
           "[font:l,10][black][l][eol]"
           "[h:aqua]" +
           kProgramVersion +
           "[/h][eol]"
           "[*][b]Added [/b]the projects screen: every project as a tile, rebuilt, modified, "
           "installed or deleted from it.[eol]"
           "[*][b]Added [/b]programs and resources from a folder of the computer, from a device "
           "over USB (adb) or over WiFi (companion app).[eol]"
           "[*][b]Added [/b]apkweld, our own APK builder, which checks the whole build script "
           "before it starts.[eol]"
           "[*][b]Improved [/b]the keystore password: stored protected for the current user, "
           "never in clear.[eol]"
           "[*][b]Updated [/b]the interface texts in English, French, German, Dutch, "
           "Portuguese and Romanian.[eol][eop]";
}

std::string aboutThanksPage() {
    return "[l][font:t,13][j][maroon]"
           "Thank you to everyone who supported Tansy APK with a donation: you keep it free for "
           "all.[eop]"
           "Thank you to the NUV-BASIC! community, whose questions, bug reports, translations "
           "and ideas shaped every screen of this program.[eop]"
           "And thank you to the authors of the tools listed under Components, without whom no "
           "APK would ever be built.";
}

namespace {

// Formats one tool entry: a bullet, the name highlighted in yellow, the description, then
// kLicencesPage with the anchor appended directly, with no separator added between them.
std::string tool(const char* name, const char* description, const char* anchor) {
    return std::string("[*][h:yellow]") + name + "[/h] " + description + " " + kLicencesPage +
           anchor + "[eol][eop]";
}

} // namespace

std::string aboutComponentsPage() {
    // The entries fall into three groups: the tools shipped with the program, then the ones
    // downloaded on first need, then the optional ones. Each later group starts with a bold
    // heading line.
    return "[font:l,14][eol][l][titleBlue][b][i]Tansy APK uses the following tools:[/b][/i]"
           "[eol][eop][font:l,10][black]" +
           tool("apkweld",
                "our APK builder: builds, signs, and makes and tests keystores; MIT License, "
                "like Tansy APK.",
                "apkweld") +
           tool("libgcrypt and libgpg-error",
                "the cryptography of apkweld's signer and keystores; GNU LGPL 2.1 or "
                "later, their DLLs beside apkweld.exe, the licence's full text in "
                "licenses\\LGPL-2.1.txt.",
                "libgcrypt") +
           tool("zlib",
                "reads and writes the APK's archive inside apkweld and unpacks the "
                "platform-tools archive; zlib License.",
                "zlib") +
           tool("stb_image and RapidXml",
                "read images and the build script inside apkweld; "
                "public domain or MIT, and Boost Software License 1.0.",
                "apkweld-libraries") +
           tool("CLI11", "reads the command line of tansyapk.com; BSD 3-Clause License.", "cli11") +
           tool("jQuery and jQuery Mobile",
                "packaged with apps that use web pages; MIT "
                "License.",
                "jquery") +
           "[b]Downloaded on first need:[/b][eol][eop]" +
           tool("adb",
                "Android Debug Bridge, talks to the device over USB; not shipped with Tansy APK, "
                "downloaded from Google's platform-tools when a USB connection first needs it, "
                "under the platform-tools terms (Apache License 2.0 and others, in its "
                "NOTICE.txt).",
                "adb") +
           "[b]Optional:[/b][eol][eop]" +
           tool("apktool and aapt",
                "the route for what apkweld does not build itself, used only when they and "
                "Java are installed; Apache License 2.0.",
                "apktool");
}

// Splits the text on '\n' and joins the non-blank lines of each paragraph with single spaces. Each
// paragraph is emitted followed by [eol][eop]. For example, "a\nb\n\nc" gives "a
// b[eol][eop]c[eol][eop]": "a" and "b" join, the empty line flushes them, and "c" is flushed at
// the end.
std::string licenceMarkup(const std::string& text) {
    std::string markup, paragraph;
    auto endParagraph = [&] {
        // Skipping an empty paragraph means a run of several blank lines still produces just one
        // break.
        if (!paragraph.empty()) markup += paragraph + "[eol][eop]";
        paragraph.clear();
    };
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line with no trailing newline is still read. start then becomes size + 1, which
        // ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the '\r' of CRLF line ends, so Windows-style text does not carry a stray carriage
        // return into the markup.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        // Only spaces count as blank: an empty line also matches, but a line holding a tab is kept
        // as text.
        if (line.find_first_not_of(' ') == std::string::npos) {
            endParagraph();
            continue;
        }
        // The lines of a paragraph flow together; the label wraps them at its own width.
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += line;
    }
    // Flushes the final paragraph when the text does not end with a blank line.
    endParagraph();
    return markup;
}

std::string aboutLicencePage() {
    return std::string("[font:l,10][black][l]") + licenceMarkup(kLicenceText) +
           "The source code of Tansy APK is available at " + kSourcePage + "[eop]";
}

} // namespace tansy
