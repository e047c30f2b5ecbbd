// How the program's files are reached: the one type for the project, which
// owns the value (it is saved in the project file), and for device access,
// which is handed it in a DeviceContext.
#pragma once

#include <cstdint>

namespace tansy {

// Signed 32-bit, as the project file stores it.
enum ConnectionKind : int32_t {
    kConnectionComputerFolder = 1,
    kConnectionWifi = 2,
    kConnectionUsb = 3,
};

} // namespace tansy
