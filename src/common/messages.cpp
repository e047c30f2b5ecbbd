#include "common/messages.h"

#include <utility>

namespace tansy {
namespace {
MessageTarget gTarget;
}

void setMessageTarget(MessageTarget target) { gTarget = std::move(target); }

void postToMain(unsigned message, intptr_t param) {
    if (gTarget.post) gTarget.post(message, param);
}

intptr_t sendToMain(unsigned message, intptr_t param) {
    return gTarget.send ? gTarget.send(message, param) : 0;
}

} // namespace tansy
