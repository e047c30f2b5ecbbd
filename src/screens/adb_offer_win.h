// The Windows side of the adb offer: message boxes owned by the main window,
// the system's URL downloader, the open dialog, this process's PATH and the
// settings file. The tests replace the parts that would wait for a user.
#pragma once

#include "device/adb_provision.h"

namespace tansy {

AdbOfferSeams adbOfferSeams();

} // namespace tansy
