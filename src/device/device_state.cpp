#include "device/device_state.h"

namespace tansy {

DeviceState& deviceState() {
    static DeviceState state;
    return state;
}

} // namespace tansy
