// The active language: the language file's text, the texts of the screen
// being shown, the translator's test language, and the lookups on them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tansy {

struct LanguagePack {
    std::string languageText;     // the active file, converted to ANSI
    std::string screenText;       // inner text of the current screen's element
    std::string testLanguageCode; // from lng_test.xml; empty without it
};

// The program-wide instance.
LanguagePack& languagePack();

// The built-in codes in menu order; the full code list adds the test code.
inline constexpr std::string_view kBuiltInLanguageCodes = "ENFRDENLPTRO";
inline constexpr const char* kTestLanguageFileName = "lng_test.xml";

std::string languageCodeList(std::string_view testLanguageCode);
// Pair position of a two-letter code in the list (EN 1 ... RO 6, test 7);
// 0 when the code is not one of its pairs. Letter case counts.
int languageMenuNumber(std::string_view codeList, std::string_view code);
// The code of menu item number; empty when out of range.
std::string languageCodeOfItem(std::string_view codeList, int number);
bool isBuiltInLanguage(std::string_view code);

// Label n of the current screen; empty when it does not exist.
std::string labelText(int n);
std::string labelTextIn(std::string_view screenText, int n);
// Selects screen s's texts of the active language.
void loadScreenText(int screen);
std::string screenTextIn(std::string_view languageText, int screen);

// The message box captions, in the order cancel, retry, continue, yes, no,
// abort, ignore, ok.
inline constexpr std::array<const char*, 8> kButtonIds = {"cancel", "retry", "continue", "yes",
                                                          "no",     "abort", "ignore",   "ok"};
std::array<std::string, 8> readButtonCaptions(std::string_view languageText);

// The translator's test file beside the program, read whole and converted.
struct TestLanguage {
    bool present = false;
    std::string text;        // ANSI
    std::string code;        // first two characters of "code"
    std::string menuCaption; // "name" + " (dev)"
};
TestLanguage readTestLanguage(const std::string& installFolder);

// Loads the active text for a code (built-in resource, else the test file
// beside the program) and re-reads the button captions.
void loadLanguage(std::string_view code);
// Hands the captions (in kButtonIds order) to the message box.
void applyButtonCaptions(const std::array<std::string, 8>& captions);

// What a pick from the language menu does: nothing (no pick, the current
// language again, an unknown number) or a switch to newCode.
struct LanguageChange {
    bool changed = false;
    int uncheckItem = 0; // 0: no item carried the mark
    int checkItem = 0;
    std::string newCode;
};
LanguageChange decideLanguageChange(std::string_view codeList, std::string_view currentCode,
                                    int chosenNumber);

} // namespace tansy
