#include "app/language.h"

namespace tansy {

// Fills the message box's captions (a no-op in the native build).
void deliverButtonCaptions(const std::array<std::string, 8>& captions);

namespace {
std::array<std::string, 8> gLastCaptions;
}

void applyButtonCaptions(const std::array<std::string, 8>& captions) {
    gLastCaptions = captions;
    deliverButtonCaptions(captions);
}

const std::array<std::string, 8>& lastAppliedButtonCaptions() { return gLastCaptions; }

} // namespace tansy
