#include "screens/adb_offer.h"

namespace tansy {

// The native build runs the device code against the adb stand-in, which its
// tests put on the search path themselves.
bool makeAdbAvailable() {
    return true;
}

} // namespace tansy
