// Checks the six built-in language files as data: every screen and label the
// program asks for is present in each of them, the button captions carry
// usable accelerators, and the texts the program edits (placeholders, markup,
// the parts it splits or cuts) survived translation.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

//--- the files ----------------------------------------------------------------

struct LanguageFile {
    const char* file;
    const char* code;
    const char* name;
    int ansiPage; // the Windows code page its users run, which must hold every letter
};

void PrintTo(const LanguageFile& language, std::ostream* os) {
    *os << language.file;
}

const LanguageFile kLanguages[] = {
    {"en.xml", "EN", "English", 1252},
    {"fr.xml", "FR",
     "Fran\xc3\xa7"
     "ais",
     1252},
    {"de.xml", "DE", "Deutsch", 1252},
    {"nl.xml", "NL", "Nederlands", 1252},
    {"pt.xml", "PT", "Portugu\xc3\xaas", 1252},
    {"ro.xml", "RO", "Rom\xc3\xa2n\xc4\x83", 1250},
};

struct ScreenIds {
    int screen;
    std::vector<int> labels; // in the order the file must hold them
};

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

const std::vector<ScreenIds>& expectedScreens() {
    static const std::vector<ScreenIds> screens = {
        {0, range(1, 8)},
        {1, {1, 2, 3, 4, 6, 11, 12}},
        {2, concat({{1, 2}, range(6, 16)})},
        {201, {1, 2, 3, 5}},
        {211, {1, 2, 3, 5}},
        {221, {1, 2, 3}},
        {3, range(1, 13)},
        {4, range(2, 11)},
        {5, {1, 2, 12, 3, 4, 5, 13, 14}},
        {6, concat({{1, 2, 4}, range(6, 14)})},
        {7, concat({{1, 2, 4, 6, 8, 10, 12, 13, 14, 16, 29}, range(18, 27), range(30, 95)})},
        {8, concat({range(2, 8), {10, 13, 14, 16, 17, 18, 20, 21, 22, 30}, range(40, 48)})},
        {9, {2}},
    };
    return screens;
}

const char* const kButtonIds[] = {"cancel", "retry", "continue", "yes",
                                  "no",     "abort", "ignore",   "ok"};

std::string readLanguageFile(const std::string& name) {
    std::ifstream in(std::string(TANSY_SOURCE_DIR "/resources/lang/") + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

//--- a scanner with the program's rules ---------------------------------------
// Lookups are by "<" + tag start, compared in lower case; the element's text
// runs from the opening tag's first ">" to the next closing tag, raw.

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Element {
    bool found = false;
    std::string text;
    size_t end = 0; // just after the closing tag
};

Element elementAt(const std::string& text, size_t from, const std::string& tagStart) {
    Element e;
    const std::string low = lower(text);
    size_t a = low.find("<" + lower(tagStart), from);
    if (a == std::string::npos) return e;
    std::string name = tagStart.substr(0, tagStart.find(' '));
    size_t d = text.find('>', a);
    if (d == std::string::npos || text[d - 1] == '/') return e;
    std::string closing = "</" + lower(name) + ">";
    size_t c = low.find(closing, d);
    if (c == std::string::npos) return e;
    e.found = true;
    e.text = text.substr(d + 1, c - d - 1);
    e.end = c + closing.size();
    return e;
}

// The value of the first `name="` anywhere in the text, as the attribute
// reader sees it.
std::string firstAttribute(const std::string& text, const std::string& name) {
    size_t p = lower(text).find(lower(name) + "=\"");
    if (p == std::string::npos) return "";
    p += name.size() + 2;
    size_t q = text.find('"', p);
    return q == std::string::npos ? "" : text.substr(p, q - p);
}

struct Label {
    int id;
    std::string text;
};

struct Screen {
    int id;
    std::vector<Label> labels;
};

struct Parsed {
    std::vector<std::string> buttonIds;
    std::map<std::string, std::string> buttons;
    std::vector<Screen> screens;
};

// Walks the elements in file order, so that extra, missing, duplicated or
// misplaced ids all show up as a difference from the expected table.
std::vector<std::pair<std::string, std::string>> children(const std::string& text,
                                                          const std::string& tag) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string open = "<" + tag + " id=\"";
    size_t pos = 0;
    while ((pos = text.find(open, pos)) != std::string::npos) {
        size_t idStart = pos + open.size();
        size_t idEnd = text.find('"', idStart);
        if (idEnd == std::string::npos) break;
        std::string id = text.substr(idStart, idEnd - idStart);
        Element e = elementAt(text, pos, tag + " id=\"" + id + "\"");
        out.emplace_back(id, e.found ? e.text : std::string("\x01missing closing tag"));
        pos = e.found ? e.end : idEnd;
    }
    return out;
}

Parsed parse(const std::string& text) {
    Parsed p;
    Element buttons = elementAt(text, 0, "buttons");
    for (auto& [id, caption] : children(buttons.text, "button")) {
        p.buttonIds.push_back(id);
        p.buttons[id] = caption;
    }
    for (auto& [id, body] : children(text, "screen")) {
        Screen s{std::stoi(id), {}};
        for (auto& [labelId, labelText] : children(body, "label"))
            s.labels.push_back({std::stoi(labelId), labelText});
        p.screens.push_back(s);
    }
    return p;
}

// The lookup the screens make: label n of screen s, through the program's rules.
std::string labelText(const std::string& file, int screen, int label) {
    Element s = elementAt(file, 0, "screen id=\"" + std::to_string(screen) + "\"");
    return elementAt(s.text, 0, "label id=\"" + std::to_string(label) + "\"").text;
}

bool validUtf8(const std::string& s, std::string& where) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0)) {
            where = std::to_string(i);
            return false;
        }
        unsigned long cp = extra == 0 ? b : (b & (0x3Fu >> extra));
        for (int k = 1; k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                where = std::to_string(i);
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        static const unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            where = std::to_string(i);
            return false;
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// The code points of a text already known to be valid UTF-8.
std::vector<unsigned long> codePoints(const std::string& s) {
    std::vector<unsigned long> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
        unsigned long cp = extra == 0 ? b : (b & (0x3Fu >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Whether the ANSI code page holds the character. For 1252 only its Latin-1
// half is accepted (typographic quotes and dashes are avoided on purpose);
// for 1250 only the Romanian letters, in the cedilla forms that page has.
bool inAnsiPage(unsigned long cp, int page) {
    if (cp < 0x80) return cp >= 0x20 || cp == '\n';
    if (page == 1252) return cp >= 0xA0 && cp <= 0xFF;
    static const std::set<unsigned long> kRomanian = {0x0102, 0x0103, 0x00C2, 0x00E2, 0x00CE,
                                                      0x00EE, 0x015E, 0x015F, 0x0162, 0x0163};
    return kRomanian.count(cp) != 0;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size()))
        ++n;
    return n;
}

// The bracket tags of a text, counted by kind ("[b]", "[eop]", ...).
std::map<std::string, int> markupTags(const std::string& text) {
    static const char* const kTags[] = {"[b]", "[/b]", "[i]", "[/i]", "[eol]", "[eop]", "[*]"};
    std::map<std::string, int> tags;
    for (const char* t : kTags)
        tags[t] = static_cast<int>(count(lower(text), t));
    return tags;
}

class LanguageFiles : public ::testing::TestWithParam<LanguageFile> {
  protected:
    void SetUp() override {
        text = readLanguageFile(GetParam().file);
        ASSERT_FALSE(text.empty()) << GetParam().file << " is missing or empty";
        parsed = parse(text);
        english = readLanguageFile("en.xml");
    }
    std::string text;
    std::string english;
    Parsed parsed;
};

//--- the cases ----------------------------------------------------------------

TEST_P(LanguageFiles, AreUtf8WithDeclarationAndWithoutByteOrderMark) {
    std::string where;
    EXPECT_TRUE(validUtf8(text, where)) << "bad UTF-8 at byte " << where;
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u)
        << "the file must start with the XML declaration (and no byte order mark)";
    EXPECT_EQ(text.find('\r'), std::string::npos) << "line breaks are LF only";
}

// Texts reach the program converted to the ANSI code page; a character the
// page lacks would show as "?".
TEST_P(LanguageFiles, UseOnlyCharactersOfTheirAnsiCodePage) {
    std::string where;
    ASSERT_TRUE(validUtf8(text, where));
    std::set<unsigned long> missing;
    for (unsigned long cp : codePoints(text))
        if (!inAnsiPage(cp, GetParam().ansiPage)) missing.insert(cp);
    std::ostringstream list;
    for (unsigned long cp : missing)
        list << " U+" << std::hex << std::uppercase << cp;
    EXPECT_TRUE(missing.empty()) << "not in code page " << GetParam().ansiPage << ":" << list.str();
}

TEST_P(LanguageFiles, RootCarriesCodeAndOwnName) {
    // The attribute reader takes the first match anywhere in the file, so
    // the root's values must be the first ones.
    EXPECT_EQ(text.find("<language "), text.find('<', 1)) << "the root follows the declaration";
    EXPECT_EQ(firstAttribute(text, "code"), GetParam().code);
    EXPECT_EQ(firstAttribute(text, "name"), GetParam().name);
}

TEST_P(LanguageFiles, HoldEveryScreenAndLabelInTableOrder) {
    const auto& expected = expectedScreens();
    ASSERT_EQ(parsed.screens.size(), expected.size());
    size_t labels = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Screen& s = parsed.screens[i];
        EXPECT_EQ(s.id, expected[i].screen) << "screen number " << i;
        std::vector<int> ids;
        for (const Label& l : s.labels)
            ids.push_back(l.id);
        EXPECT_EQ(ids, expected[i].labels) << "labels of screen " << s.id;
        labels += s.labels.size();
    }
    EXPECT_EQ(labels, 196u);
}

TEST_P(LanguageFiles, LabelsAreFoundByTheProgramsLookupAndAreClean) {
    for (const ScreenIds& s : expectedScreens()) {
        for (int id : s.labels) {
            std::string t = labelText(text, s.screen, id);
            SCOPED_TRACE("screen " + std::to_string(s.screen) + " label " + std::to_string(id));
            ASSERT_FALSE(t.empty());
            // No "<" at all: a text must never end the element early.
            EXPECT_EQ(t.find('<'), std::string::npos) << t;
            // The program joins labels with blanks of its own.
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(t.front()))) << t;
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(t.back()))) << t;
            EXPECT_EQ(t.find("&amp;"), std::string::npos) << "texts are shown raw: " << t;
        }
    }
}

TEST_P(LanguageFiles, ButtonsHaveOneAcceleratorEachUniqueWithinEveryBox) {
    ASSERT_EQ(parsed.buttonIds,
              std::vector<std::string>(std::begin(kButtonIds), std::end(kButtonIds)));
    std::map<std::string, std::string> accelerator;
    for (const char* id : kButtonIds) {
        const std::string& caption = parsed.buttons[id];
        SCOPED_TRACE(std::string("button ") + id + ": " + caption);
        ASSERT_EQ(count(caption, "&"), 1u);
        size_t amp = caption.find('&');
        ASSERT_LT(amp + 1, caption.size());
        unsigned char next = static_cast<unsigned char>(caption[amp + 1]);
        ASSERT_FALSE(std::isspace(next));
        size_t len = next < 0x80 ? 1 : (next & 0xE0) == 0xC0 ? 2 : (next & 0xF0) == 0xE0 ? 3 : 4;
        accelerator[id] = lower(caption.substr(amp + 1, len));
    }
    // The button sets the message box can show.
    const std::vector<std::vector<std::string>> boxes = {
        {"yes", "no", "cancel"}, {"yes", "no"},       {"abort", "retry", "ignore"},
        {"ok", "cancel"},        {"retry", "cancel"}, {"cancel", "retry", "continue"},
    };
    for (const auto& box : boxes) {
        std::set<std::string> seen;
        for (const std::string& b : box)
            EXPECT_TRUE(seen.insert(accelerator[b]).second)
                << "accelerator \"" << accelerator[b] << "\" of " << b << " clashes in its box";
    }
}

// What the program replaces, splits or cuts must be there in every language,
// in the same amount as in English.
TEST_P(LanguageFiles, KeepPlaceholdersAndMarkupOfEnglish) {
    for (const ScreenIds& s : expectedScreens()) {
        for (int id : s.labels) {
            std::string t = labelText(text, s.screen, id);
            std::string en = labelText(english, s.screen, id);
            SCOPED_TRACE("screen " + std::to_string(s.screen) + " label " + std::to_string(id));
            EXPECT_EQ(count(t, "XXX"), count(en, "XXX")) << t;
            EXPECT_EQ(markupTags(t), markupTags(en)) << t;
        }
    }
    struct Kept {
        int screen;
        int label;
        const char* part;
    } kept[] = {
        {4, 3, "\"XXX\\nuv-basic\\source\\\""},
        {201, 2, "[b]XXX\\nuv-basic\\source\\[/b]"},
        {201, 2, "[b]XXX\\nuv-basic\\data\\[/b]"},
        {8, 10, "\"nuv-basic\\data\""},
        {8, 10, "\"XXX\""},
    };
    for (const Kept& k : kept)
        EXPECT_NE(labelText(text, k.screen, k.label).find(k.part), std::string::npos)
            << "screen " << k.screen << " label " << k.label << " lacks " << k.part;
    // Every "APK" of these two becomes the APK's file name.
    EXPECT_EQ(count(labelText(text, 8, 2), "APK"), 1u) << labelText(text, 8, 2);
    EXPECT_EQ(count(labelText(text, 8, 14), "APK"), 1u) << labelText(text, 8, 14);
    // The new-project tile splits its caption at the first blank.
    EXPECT_NE(labelText(text, 2, 1).find(' '), std::string::npos);
    // Over WiFi the install notice is cut after its last "." and must still
    // read as a sentence; the question follows it.
    std::string installed = labelText(text, 8, 17);
    size_t dot = installed.rfind('.');
    ASSERT_NE(dot, std::string::npos);
    EXPECT_GT(dot, 0u);
    EXPECT_NE(installed.find('?', dot), std::string::npos) << installed;
}

// The selection count puts a number before labels 4, 5 and 6 of screen 4 and
// knows two plural markers: "(s)" and "(en)" become "s" and "en" from 2 up
// and go for 1. Any other bracketed ending would be shown as it is.
TEST_P(LanguageFiles, CountLabelsUseOnlyThePluralMarkersTheCountKnows) {
    for (int id : {4, 5, 6}) {
        std::string label = labelText(text, 4, id);
        for (int n : {1, 2}) {
            std::string shown = label;
            for (const char* marker : {"(s)", "(en)"}) {
                std::string m = marker;
                std::string plural = n >= 2 ? m.substr(1, m.size() - 2) : "";
                for (size_t p = shown.find(m); p != std::string::npos; p = shown.find(m, p))
                    shown.replace(p, m.size(), plural);
            }
            EXPECT_EQ(shown.find_first_of("()"), std::string::npos)
                << "label 4." << id << " shows \"" << n << " " << shown << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LanguageFiles, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageFile>& info) {
                             return std::string(info.param.code);
                         });

// English texts that other code and the translators rely on word for word.
TEST(EnglishLanguageFile, HoldsTheProgramsOwnTexts) {
    const std::string en = readLanguageFile("en.xml");
    struct Case {
        int screen;
        int label;
        const char* text;
    } cases[] = {
        {0, 2,
         "It fixes critical bugs and/or brings new functionalities.\nThe installation is "
         "mandatory.\n\nDo you want to proceed with the installation now?"},
        {0, 6, "A more recent version of NUV-BASIC! has been found:"},
        {0, 8,
         "Tansy APK failed to update its NUV-BASIC! component: you may not have the right to "
         "write in Tansy APK installation folder.\nTry to launch again the program with more "
         "elevated privileges: right-click on Tansy APK > Run As Administrator."},
        {1, 1, "Welcome to"},
        {1, 2,
         "This is your first time here, please choose a home directory where your APKs will "
         "be created:"},
        {2, 14, "delete this project ?"},
        {201, 3, "Reminder: your home directory is the following:"},
        {211, 3, "You can download the TansyAPK WiFi app for Android at:"},
        {3, 8, "Found a"},
        {4, 3, "No .bas found in \"XXX\\nuv-basic\\source\\\""},
        {5, 12, "to the computer..."},
        {6, 13, "Please only drop 1 image"},
        {7, 16, "Create"},
        {7, 29, "at installation"},
        {7, 58,
         "Certificate passwords can only contain characters A to Z, a to z, 0 to 9 and _ $ #"},
        {7, 60, "Your certificate has been successfuly created"},
        {7, 70,
         "Beware: activating the hardware acceleration will improve the graphic rendering by a "
         "time factor of 2 to 10, but it can also have some side effects: anti-alias glitches "
         "in gradients, GR.SAVE command not working, etc.\n\nIf you are unsure about the "
         "consequences, please consider unchecking the hardware acceleration..."},
        {8, 10,
         "Would you like Tansy APK to move the local app resources in your home directory "
         "from \"nuv-basic\\data\" to a dedicated folder \"XXX\" ?"},
        {8, 14, "Congratulations, APK was successfully created! What do you want to do next?"},
        {8, 17, "Application installed. Launch it on the device?"},
        {9, 2, "Back"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelText(en, c.screen, c.label), c.text)
            << "screen " << c.screen << " label " << c.label;

    const Parsed p = parse(en);
    const char* captions[] = {"&Cancel", "&Retry", "C&ontinue", "&Yes",
                              "&No",     "&Abort", "&Ignore",   "&OK"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(p.buttons.at(kButtonIds[i]), captions[i]) << kButtonIds[i];
}

// The scanner above must agree with the program's rules on the cases where a
// careless file would go wrong; otherwise the checks prove nothing.
TEST(LanguageFileScanner, FollowsTheProgramsLookupRules) {
    const std::string file = "<screen id=\"2\"><label id=\"10\">ten</label>"
                             "<label id=\"1\">one > two</label><LABEL ID=\"3\">Hi</Label>"
                             "<label id=\"4\"/></screen><screen id=\"201\"></screen>";
    EXPECT_EQ(labelText(file, 2, 1), "one > two");
    EXPECT_EQ(labelText(file, 2, 10), "ten");
    EXPECT_EQ(labelText(file, 2, 3), "Hi");
    EXPECT_EQ(labelText(file, 2, 4), "");
    EXPECT_EQ(labelText(file, 2, 5), "");
    Parsed p = parse(file);
    ASSERT_EQ(p.screens.size(), 2u);
    // The walk lists the lower-case tags in file order, an empty one included.
    std::vector<int> ids;
    for (const Label& l : p.screens[0].labels)
        ids.push_back(l.id);
    EXPECT_EQ(ids, (std::vector<int>{10, 1, 4}));
    EXPECT_EQ(firstAttribute("<?xml encoding=\"UTF-8\"?><language code='X' code=\"FR\">", "code"),
              "FR");
    std::string where;
    EXPECT_FALSE(validUtf8("\xc3", where));
    EXPECT_FALSE(validUtf8("\xc0\xaf", where));
    EXPECT_FALSE(validUtf8("\xed\xa0\x80", where));
    EXPECT_TRUE(validUtf8("Rom\xc3\xa2n\xc4\x83", where));
}

} // namespace
