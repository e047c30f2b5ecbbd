// The USB roads ask for adb here before they first start it (see
// device/adb_provision.h). Runs on the worker that needs adb; the question
// and the notices are message boxes owned by the main window.
#pragma once

namespace tansy {

// True when "adb" can be started by bare name afterwards.
bool makeAdbAvailable();

} // namespace tansy
