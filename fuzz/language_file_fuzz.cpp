// libFuzzer target for the language file scanner, on a translator's test
// file as the program reads it: UTF-8 converted to ANSI, its code and name,
// the message box captions, and every label of every screen.
#include "language/language.h"
#include "language/xml_scan.h"
#include "platform/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text =
        tansy::utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(data), size));

    // Every answer is a piece of the text it was found in.
    const std::string code = tansy::xmlAttribute(text, "code").substr(0, 2);
    if (text.find(tansy::xmlAttribute(text, "name")) == std::string::npos) __builtin_trap();
    tansy::languageMenuNumber(tansy::languageCodeList(code), code);
    tansy::readButtonCaptions(text);
    for (int screen = 0; screen <= 9; ++screen) {
        const std::string screenText = tansy::screenTextIn(text, screen);
        if (text.find(screenText) == std::string::npos) __builtin_trap();
        for (int label = 0; label <= 20; ++label)
            if (screenText.find(tansy::labelTextIn(screenText, label)) == std::string::npos)
                __builtin_trap();
    }
    return 0;
}
