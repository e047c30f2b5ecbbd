// The eight button captions of the program's message box, one per role. The
// language loader fills them from the <buttons> section of the language
// file; the message box gives a caption that is still empty its English
// default the first time it needs it (and the caption keeps that default).
#pragma once

#include <string>

namespace tansy {

struct ButtonCaptions {
    std::string cancel, retry, continueCaption, yes, no, abort, ignore, ok;
};

// The one process-wide set of captions. Written on the GUI thread by the
// language loader and the message box; read by message boxes.
ButtonCaptions& buttonCaptions();

// Gives every empty caption its default ("&Cancel", "&Retry", "C&ontinue",
// "&Yes", "&No", "&Abort", "&Ignore", "&OK").
void applyDefaultButtonCaptions(ButtonCaptions& captions);

} // namespace tansy
