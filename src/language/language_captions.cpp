/*
 * Copies the eight captions, in kButtonIds order, into the matching fields of the shared button
 * captions; the fields array must follow that same order.
 */
#include "language/language.h"

#include "ui/button_captions.h"

namespace tansy {

void applyButtonCaptions(const std::array<std::string, 8>& captions) {
    ButtonCaptions& b = buttonCaptions();
    std::string* fields[] = {&b.cancel, &b.retry, &b.continueCaption, &b.yes,
                             &b.no,     &b.abort, &b.ignore,          &b.ok};
    for (std::size_t i = 0; i < captions.size(); ++i)
        *fields[i] = captions[i];
}

} // namespace tansy
