// libFuzzer target for what the WiFi link receives: the bytes arrive in
// pieces of the sizes the input's first byte chooses, are gathered under a
// small limit, and a greeting reply is cut into the device's name, storage
// root and file list as detection and listing do.
#include "device/device_access.h"
#include "device/listing.h"
#include "device/wifi_link.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kLimit = 4096;

// Hands out the input in pieces, then a clean close.
class ReplayLink : public tansy::net::TcpLink {
  public:
    ReplayLink(std::string_view bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
    bool send(std::string_view) override { return true; }
    int receive(char* buffer, int size) override {
        size_t n = std::min({bytes_.size(), piece_, static_cast<size_t>(size)});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return static_cast<int>(n);
    }

  private:
    std::string_view bytes_;
    size_t piece_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 200;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    ReplayLink link(bytes, piece);
    tansy::WifiReply reply = tansy::receiveReply(link, kLimit);
    if (reply.text.size() > kLimit) __builtin_trap();
    if (bytes.size() <= kLimit && (!reply.clean || reply.text != bytes)) __builtin_trap();
    if (bytes.size() > kLimit && (reply.clean || !reply.tooLong || !reply.text.empty()))
        __builtin_trap();
    if (!reply.clean) return 0;

    tansy::DeviceState state;
    std::string name = tansy::splitGreetingReply(reply.text, state.wifiReply);
    if (name.find('\n') != std::string::npos) __builtin_trap();
    tansy::listDevice(tansy::DeviceContext{"", "", tansy::kConnectionWifi}, state);
    for (const std::string& f : state.deviceFiles) {
        if (!tansy::isDeviceRelativePath(f)) __builtin_trap();
        if (tansy::isCopyablePath(f) && !tansy::isSafeRelativePath(f)) __builtin_trap();
    }
    return 0;
}
