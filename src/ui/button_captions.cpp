#include "ui/button_captions.h"

namespace tansy {

ButtonCaptions& buttonCaptions() {
    static ButtonCaptions captions;
    return captions;
}

void applyDefaultButtonCaptions(ButtonCaptions& captions) {
    struct Default {
        std::string ButtonCaptions::*caption;
        const char* text;
    };
    static const Default kDefaults[] = {
        {&ButtonCaptions::cancel, "&Cancel"},
        {&ButtonCaptions::retry, "&Retry"},
        {&ButtonCaptions::continueCaption, "C&ontinue"},
        {&ButtonCaptions::yes, "&Yes"},
        {&ButtonCaptions::no, "&No"},
        {&ButtonCaptions::abort, "&Abort"},
        {&ButtonCaptions::ignore, "&Ignore"},
        {&ButtonCaptions::ok, "&OK"},
    };
    for (const Default& d : kDefaults)
        if ((captions.*d.caption).empty()) captions.*d.caption = d.text;
}

} // namespace tansy
