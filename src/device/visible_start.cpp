#include "device/visible_start.h"

#include "device/command_runner.h"

#include <utility>

namespace tansy {
namespace {

VisibleStartHandler gVisibleStart;

bool systemStartVisible(const std::string& program, const std::string& parameters) {
    ProcessHandle process = startProcess(program, parameters, kShowNormal);
    const bool started = process != 0;
    releaseHandle(process);
    return started;
}

} // namespace

bool startVisible(const std::string& program, const std::string& parameters) {
    return gVisibleStart ? gVisibleStart(program, parameters)
                         : systemStartVisible(program, parameters);
}

void setVisibleStartHandler(VisibleStartHandler handler) {
    gVisibleStart = std::move(handler);
}

} // namespace tansy
