#include "ui/markup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "common/text.h"
#include "platform/codepage.h"

namespace tansy {

namespace {

const char kCrLf[] = "\r\n";

std::string colourEntry(int red, int green, int blue) {
    auto part = [](int v) { return std::to_string(std::clamp(v, 0, 255)); };
    return ";\\red" + part(red) + "\\green" + part(green) + "\\blue" + part(blue);
}

// The leading number of text as a decimal value ("14]" gives 14, "x" 0).
double leadingNumber(const std::string& text) {
    std::size_t i = 0;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

// Finds upperTag in the upper-cased document, takes the document's own text
// there and replaces every occurrence of exactly that text; again until the
// upper-cased document no longer holds the tag. So every letter case of a
// tag converts, and identical tags convert at once. The replacement never
// holds a "[", so every round removes at least one and the loop ends.
void replaceTag(std::string& document, const std::string& upperTag,
                const std::string& replacement) {
    for (;;) {
        std::size_t at = ansiUpper(document).find(upperTag);
        if (at == std::string::npos) return;
        document = replaceAll(document, document.substr(at, upperTag.size()), replacement);
    }
}

// The tag that starts where upperStart is found and ends at the first "]"
// from there; empty when there is no such tag (or it never closes, which
// leaves it unconverted).
std::string openTag(const std::string& document, const std::string& upperStart) {
    std::size_t at = ansiUpper(document).find(upperStart);
    if (at == std::string::npos) return {};
    std::size_t close = document.find(']', at);
    if (close == std::string::npos) return {};
    return document.substr(at, close - at + 1);
}

const char* fontWord(char letter) {
    switch (ansiUpperChar(letter)) {
    case 'C':
        return "\\f0 ";
    case 'T':
        return "\\f1 ";
    case 'A':
        return "\\f2 ";
    case 'L':
        return "\\f3 ";
    case 'G':
        return "\\f4 ";
    case 'O':
        return "\\f5 ";
    default:
        return "\\f1 ";
    }
}

// "[font:F,N]": letter F picks the face, N (7 to 72 points) the size;
// a size outside that range drops the tag.
void convertFontTags(std::string& document) {
    for (;;) {
        std::string tag = openTag(document, "[FONT:");
        if (tag.empty()) return;
        long size = tag.size() > 8 ? std::lround(leadingNumber(tag.substr(8))) : 0;
        std::string replacement;
        if (size >= 7 && size <= 72)
            replacement = std::string(fontWord(tag[6])) + "\\fs" + std::to_string(2 * size) + " ";
        document = replaceAll(document, tag, replacement);
    }
}

// "[h:name]" opens a highlight group in a colour of the table; "[/h]"
// closes it. An unknown colour drops the tag.
void convertHighlightTags(std::string& document, const MarkupColourTable& colours) {
    for (;;) {
        std::string tag = openTag(document, "[H:");
        if (tag.empty()) return;
        int index = colours.find(tag.substr(3, tag.size() - 4));
        std::string replacement = index < 0 ? "" : "{\\highlight" + std::to_string(index);
        document = replaceAll(document, tag, replacement);
    }
}

std::string documentHead(const MarkupColourTable& colours, unsigned codePage) {
    // The code page and every font's character set describe the bytes of the
    // text: with a fixed Western set, the Romanian letters of code page 1250
    // would show as the Western letters of the same bytes.
    std::string charset = "\\fcharset" + std::to_string(rtfCharset(codePage));
    std::string head =
        "{\\rtf1\\ansi\\ansicpg" + std::to_string(codePage) + "\\deff0\\deflang1033\\deflangfe1033";
    head += kCrLf;
    head += "{\\fonttbl";
    struct Font {
        const char* opening; // the font's number, family and pitch
        const char* face;
    };
    static const Font kFonts[] = {
        {"{\\f0\\fmodern\\fprq1", "Courier New"}, {"{\\f1\\fnil", "Times New Roman"},
        {"{\\f2\\fmodern\\fprq1", "Andale Mono"}, {"{\\f3\\fmodern\\fprq1", "Lucida CONSOLE"},
        {"{\\f4\\froman\\fprq2", "Georgia"},      {"{\\f5\\fnil", "Open Sans"},
    };
    for (std::size_t i = 0; i < std::size(kFonts); ++i) {
        head += std::string(kFonts[i].opening) + charset + " " + kFonts[i].face + ";}";
        if (i + 1 == std::size(kFonts)) head += "}"; // closes the font table
        head += kCrLf;
    }
    head += "{\\colortbl ";
    head += kCrLf;
    // Colour 0 of an RTF document is the automatic colour, so "Black" is
    // never written and the document's numbers match the table's indexes.
    for (std::size_t i = 1; i < colours.size(); ++i) {
        head += colours.entry(i);
        if (i + 1 == colours.size()) head += ";}";
        head += kCrLf;
    }
    head += "\\cf1\\f0\\fs11 ";
    head += kCrLf;
    return head;
}

std::mutex gColoursLock;
MarkupColourTable* gColours = nullptr; // created on first use, never freed

MarkupColourTable& colourTableLocked() {
    if (!gColours) gColours = new MarkupColourTable();
    return *gColours;
}

} // namespace

//--- the colour table --------------------------------------------------------

MarkupColourTable::MarkupColourTable() {
    struct Row {
        const char* name;
        int red, green, blue;
    };
    static const Row kStandard[] = {
        {"Black", 0, 0, 0},       {"Maroon", 128, 0, 0},    {"Green", 0, 128, 0},
        {"Olive", 128, 128, 0},   {"Navy", 0, 0, 128},      {"Purple", 128, 0, 128},
        {"Teal", 0, 128, 128},    {"Grey", 128, 128, 128},  {"Silver", 192, 192, 192},
        {"Red", 255, 0, 0},       {"Lime", 0, 255, 0},      {"Yellow", 255, 255, 0},
        {"Blue", 0, 0, 255},      {"Fuchsia", 255, 0, 255}, {"Aqua", 0, 255, 255},
        {"White", 255, 255, 255},
    };
    for (const Row& row : kStandard)
        add(row.name, row.red, row.green, row.blue);
}

void MarkupColourTable::add(const std::string& name, int red, int green, int blue) {
    names_.push_back(name);
    entries_.push_back(colourEntry(red, green, blue));
}

int MarkupColourTable::find(const std::string& name) const {
    std::string wanted = ansiUpper(name);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (ansiUpper(names_[i]) == wanted) return static_cast<int>(i);
    return -1;
}

void registerMarkupColour(const std::string& name, int red, int green, int blue) {
    std::lock_guard<std::mutex> lock(gColoursLock);
    MarkupColourTable& table = colourTableLocked();
    if (!name.empty()) table.add(name, red, green, blue);
}

MarkupColourTable markupColours() {
    std::lock_guard<std::mutex> lock(gColoursLock);
    return colourTableLocked();
}

//--- the conversion ------------------------------------------------------------

int rtfCharset(unsigned codePage) {
    struct Row {
        unsigned codePage;
        int charset;
    };
    // The Windows character sets (ANSI_CHARSET, EASTEUROPE_CHARSET, ...) of
    // the ANSI code pages.
    static const Row kRows[] = {
        {1252, 0},   {1250, 238}, {1251, 204}, {1253, 161}, {1254, 162},
        {1255, 177}, {1256, 178}, {1257, 186}, {1258, 163}, {874, 222},
        {932, 128},  {936, 134},  {949, 129},  {950, 136},  {1361, 130},
    };
    for (const Row& row : kRows)
        if (row.codePage == codePage) return row.charset;
    return 1;
}

std::string markupToRtf(const std::string& markup) {
    // A copy, so that a read-me window's thread never reads a row that the
    // GUI thread is appending.
    return markupToRtf(markup, markupColours(), ansiCodePage());
}

std::string markupToRtf(const std::string& markup, const MarkupColourTable& colours,
                        unsigned codePage) {
    std::string document =
        documentHead(colours, codePage) + replaceAll(markup, "\\", "\\\\") + "} ";

    document = replaceAll(document, "[*]", "\x07 ");
    convertFontTags(document);
    for (std::size_t i = 0; i < colours.size(); ++i)
        replaceTag(document, ansiUpper("[" + colours.name(i) + "]"),
                   "\\cf" + std::to_string(i) + " ");

    struct Simple {
        const char* tag; // upper case
        const char* replacement;
    };
    static const Simple kBefore[] = {
        {"[B]", "\\b "},   {"[/B]", "\\b0 "}, {"[I]", "\\i "},
        {"[/I]", "\\i0 "}, {"[U]", "\\ul "},  {"[/U]", "\\ul0 "},
    };
    static const Simple kAfter[] = {
        {"[/H]", "}"},       {"[C]", "\\pard\\qc "}, {"[R]", "\\pard\\qr "},
        {"[L]", "\\pard "},  {"[J]", "\\pard\\qj "}, {"[EOL]", "\\line "},
        {"[EOP]", "\\par "}, {"[EO\xA7]", "\\par "}, {"[NP]", "\\page "},
    };
    for (const Simple& s : kBefore)
        replaceTag(document, s.tag, s.replacement);
    convertHighlightTags(document, colours);
    for (const Simple& s : kAfter)
        replaceTag(document, s.tag, s.replacement);
    return document;
}

} // namespace tansy
