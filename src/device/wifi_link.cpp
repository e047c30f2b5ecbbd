#include "device/wifi_link.h"

#include "common/text.h"
#include "device/command_runner.h"
#include "device/local_files.h"
#include "platform/files.h"

#include <cstring>

namespace tansy {
namespace {

std::unique_ptr<net::TcpLink> openDeviceLink(uint32_t address) {
    return net::connectTcp(address, kWifiPort, kWifiWaitMs);
}

} // namespace

uint32_t broadcastAddressFor(uint32_t address) {
    unsigned char bytes[4];
    std::memcpy(bytes, &address, 4);
    bytes[3] = 255;
    std::memcpy(&address, bytes, 4);
    return address;
}

std::string formatAddress(uint32_t address) {
    unsigned char bytes[4];
    std::memcpy(bytes, &address, 4);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

uint32_t discoverDevice(DeviceState& state) {
    uint32_t own = net::firstIPv4Of(net::hostName());
    if (own == 0) return state.lastDeviceAddress;
    uint32_t broadcast = broadcastAddressFor(own);
    for (int attempt = 0; attempt < 4; ++attempt) {
        pumpWait(500);
        net::UdpSocket probe;
        if (!probe.isOpen() || !probe.sendTo(broadcast, kWifiPort, "Ping")) continue;
        uint32_t sender = 0;
        if (probe.receiveFrom(kWifiWaitMs, sender) && sender != 0) {
            state.lastDeviceAddress = sender;
            return sender;
        }
    }
    return state.lastDeviceAddress;
}

WifiReply receiveReply(net::TcpLink& link, size_t limit) {
    WifiReply reply;
    char buffer[1024];
    for (;;) {
        int n = link.receive(buffer, sizeof buffer);
        if (n == 0) {
            reply.clean = true;
            return reply;
        }
        if (n < 0) return reply;
        if (static_cast<size_t>(n) > limit - reply.text.size()) {
            reply.text = std::string();
            reply.tooLong = true;
            return reply;
        }
        reply.text.append(buffer, static_cast<size_t>(n));
    }
}

std::string splitGreetingReply(std::string reply, std::string& rest) {
    reply = replaceAll(reply, "\r", "");
    while (!reply.empty() && reply.back() == '\n')
        reply.pop_back();
    reply += '\n';
    size_t lf = reply.find('\n');
    rest = reply.substr(lf + 1);
    return reply.substr(0, lf);
}

std::string greetDevice(DeviceState& state) {
    uint32_t address = discoverDevice(state);
    if (address == 0) return {};
    auto link = openDeviceLink(address);
    if (!link) return {};
    if (!link->send(net::hostName() + "\r\n")) return {};
    WifiReply reply = receiveReply(*link, kGreetingReplyLimit);
    link.reset();
    if (!reply.clean) return {};
    return splitGreetingReply(std::move(reply.text), state.wifiReply);
}

bool requestDownload(net::TcpLink& link, const std::string& devicePath, std::string& content,
                     size_t limit) {
    std::string request = "<<" + devicePath + "\r\n";
    content.clear();
    if (!link.send(request)) return false;
    WifiReply reply = receiveReply(link, limit);
    if (!reply.clean) return false;
    if (reply.text.empty()) {
        // The one repeated request; its send result does not matter, the
        // answer does.
        link.send(request);
        reply = receiveReply(link, limit);
        if (!reply.clean) return false;
    }
    content = std::move(reply.text);
    return !content.empty();
}

bool downloadOverWifi(DeviceState& state, const std::string& devicePath, std::string& content) {
    content.clear();
    uint32_t address = discoverDevice(state);
    if (address == 0) return false;
    bool reached = false;
    return downloadFrom(address, devicePath, content, reached);
}

bool downloadFrom(uint32_t address, const std::string& devicePath, std::string& content,
                  bool& reached) {
    content.clear();
    auto link = openDeviceLink(address);
    reached = link != nullptr;
    if (!link) return false;
    return requestDownload(*link, devicePath, content);
}

bool sendUpload(net::TcpLink& link, std::string_view content) {
    if (!link.send(">>" + std::to_string(content.size()) + "\r\n")) return false;
    pumpWait(1000);
    for (size_t pos = 0; pos < content.size(); pos += kUploadSlice)
        if (!link.send(content.substr(pos, kUploadSlice))) return false;
    return true;
}

bool uploadOverWifi(DeviceState& state, const std::string& localFile) {
    std::string content;
    if (!files::readWholeFile(localFile, content)) return false;
    uint32_t address = discoverDevice(state);
    if (address == 0) return false;
    auto link = openDeviceLink(address);
    if (!link) return false;
    return sendUpload(*link, content);
}

} // namespace tansy
