/*
 * Keeps the active language in one program-wide pack and answers lookups on it. loadLanguage fills
 * languageText from a built-in file or the test file and pushes the button captions.
 * loadScreenText then cuts out one screen's element, and labelText searches only that cut, so a
 * screen must be loaded before its labels are read. Menu numbers map to two-letter codes by their
 * position in a list of letter pairs.
 */
#include "language/language.h"

#include "language/builtin_language.h"
#include "platform/files.h"
#include "config/install_layout.h"
#include "language/xml_scan.h"
#include "platform/codepage.h"

namespace tansy {

// The function-local static is built on first use and shared by every caller.
LanguagePack& languagePack() {
    static LanguagePack pack;
    return pack;
}

std::string languageCodeList(std::string_view testLanguageCode) {
    return std::string(kBuiltInLanguageCodes) + std::string(testLanguageCode);
}

int languageMenuNumber(std::string_view codeList, std::string_view code) {
    if (code.size() != 2) return 0;
    // Stepping by pairs means a match that straddles two codes never counts: in "ENFR", "NF" is
    // not found. FR is found at i=2, so it is item 2.
    for (std::size_t i = 0; i + 2 <= codeList.size(); i += 2) {
        if (codeList.substr(i, 2) == code) return static_cast<int>(i / 2) + 1;
    }
    return 0;
}

std::string languageCodeOfItem(std::string_view codeList, int number) {
    if (number < 1) return {};
    // Item 3 starts at byte 4. With six built-ins plus a test code the list has 14 bytes, so item
    // 7 reads bytes 12-13 and item 8 is out of range.
    std::size_t at = static_cast<std::size_t>(number - 1) * 2;
    if (at + 2 > codeList.size()) return {};
    return std::string(codeList.substr(at, 2));
}

bool isBuiltInLanguage(std::string_view code) {
    return languageMenuNumber(kBuiltInLanguageCodes, code) != 0;
}

std::string labelTextIn(std::string_view screenText, int n) {
    return xmlElementText(screenText, "label id=\"" + std::to_string(n) + "\"");
}

std::string labelText(int n) {
    return labelTextIn(languagePack().screenText, n);
}

std::string screenTextIn(std::string_view languageText, int screen) {
    return xmlElementText(languageText, "screen id=\"" + std::to_string(screen) + "\"");
}

void loadScreenText(int screen) {
    LanguagePack& pack = languagePack();
    pack.screenText = screenTextIn(pack.languageText, screen);
}

std::array<std::string, 8> readButtonCaptions(std::string_view languageText) {
    std::array<std::string, 8> captions;
    for (std::size_t i = 0; i < kButtonIds.size(); ++i) {
        captions[i] =
            xmlElementText(languageText, "button id=\"" + std::string(kButtonIds[i]) + "\"");
    }
    return captions;
}

TestLanguage readTestLanguage(const std::string& installFolder) {
    TestLanguage test;
    std::string bytes;
    // Without the file, present stays false and every other field stays empty.
    if (!files::readWholeFile(installFolder + kTestLanguageFileName, bytes)) return test;
    test.present = true;
    test.text = utf8ToAnsi(bytes);
    test.code = xmlAttribute(test.text, "code").substr(0, 2);
    test.menuCaption = xmlAttribute(test.text, "name") + " (dev)";
    return test;
}

void loadLanguage(std::string_view code) {
    LanguagePack& pack = languagePack();
    if (isBuiltInLanguage(code)) {
        pack.languageText = utf8ToAnsi(builtInLanguageFile(code));
    } else {
        // Re-read so that a translator sees the edits made since the start.
        pack.languageText = readTestLanguage(installLayout().installFolder).text;
    }
    // The captions are re-read on every load, so switching language also changes the message box
    // buttons.
    applyButtonCaptions(readButtonCaptions(pack.languageText));
}

LanguageChange decideLanguageChange(std::string_view codeList, std::string_view currentCode,
                                    int chosenNumber) {
    LanguageChange change;
    std::string chosen = languageCodeOfItem(codeList, chosenNumber);
    if (chosen.empty()) return change;
    int current = languageMenuNumber(codeList, currentCode);
    // Picking the item that is already checked changes nothing. When the current code is not in
    // the list, current is 0, so any valid pick switches and no item is unchecked.
    if (chosenNumber == current) return change;
    change.changed = true;
    change.uncheckItem = current;
    change.checkItem = chosenNumber;
    change.newCode = chosen;
    return change;
}

} // namespace tansy
