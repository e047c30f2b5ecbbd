// The WiFi link to the companion app: a "Ping" broadcast on UDP 4643 finds
// the device, then one short TCP connection on port 4643 per operation
// carries one request line and one answer (or one upload).
#pragma once

#include "device/device_state.h"
#include "device/sockets.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tansy {

constexpr uint16_t kWifiPort = 4643;
constexpr unsigned kWifiWaitMs = 500;
constexpr size_t kUploadSlice = 1024;

// The address with its last byte set to 255 (the network is taken to be 256
// addresses wide).
uint32_t broadcastAddressFor(uint32_t address);
// Four decimal numbers joined by ".".
std::string formatAddress(uint32_t address);

// Up to 4 broadcasts to the computer's own network; the first answer's sender
// becomes lastDeviceAddress. Without an answer, the address found earlier in
// the run (0 when none).
uint32_t discoverDevice(DeviceState& state);

// The most a reply may hold. Whoever answers the broadcast first is believed
// to be the device, so a peer that never stops sending must not fill the
// memory. A greeting carries the device's whole file list: a full listing of
// a crowded storage stays far below its limit. A download is one file of the
// app's resources.
constexpr size_t kGreetingReplyLimit = 64u * 1024 * 1024;
constexpr size_t kDownloadReplyLimit = 256u * 1024 * 1024;

struct WifiReply {
    std::string text;
    bool clean = false;   // the device closed the connection
    bool tooLong = false; // it sent more than the limit: text is empty, not clean
};
// Accumulates received data until the device closes (clean), nothing
// arrives for 500 ms or an error occurs (not clean), or more than limit
// bytes arrive (not clean, too long; reading stops there).
WifiReply receiveReply(net::TcpLink& link, size_t limit);

// The greeting: sends the host name, returns the reply's first line (the
// device's display name) and keeps the rest in wifiReply. Empty on failure.
std::string greetDevice(DeviceState& state);
// The file's bytes; false on failure, and for an empty file, which cannot be
// told from a refusal.
bool downloadOverWifi(DeviceState& state, const std::string& devicePath, std::string& content);
// The download from a device whose address is known, without a discovery;
// reached tells whether the connection could be opened.
bool downloadFrom(uint32_t address, const std::string& devicePath, std::string& content,
                  bool& reached);
bool uploadOverWifi(DeviceState& state, const std::string& localFile);

//--- the exchanges on an open connection, exposed for the tests
std::string splitGreetingReply(std::string reply, std::string& rest);
bool requestDownload(net::TcpLink& link, const std::string& devicePath, std::string& content,
                     size_t limit = kDownloadReplyLimit);
bool sendUpload(net::TcpLink& link, std::string_view content);

} // namespace tansy
