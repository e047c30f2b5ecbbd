#include <array>
#include <string>

namespace tansy {

void deliverButtonCaptions(const std::array<std::string, 8>&) {}

} // namespace tansy
