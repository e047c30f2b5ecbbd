// The small socket interface of the WiFi link: Winsock on Windows, BSD
// sockets natively. Addresses are IPv4, four bytes in network order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tansy::net {

// One TCP connection. Every wait is bounded by the time limit given when it
// was opened.
class TcpLink {
  public:
    virtual ~TcpLink() = default;
    // The whole text, or false at the first error.
    virtual bool send(std::string_view data) = 0;
    // Bytes received (> 0), 0 when the peer has closed, -1 on time-out or error.
    virtual int receive(char* buffer, int size) = 0;
};

// Connects with the system's own time limit; later sends and receives wait
// at most waitMs. Null when the connection failed.
std::unique_ptr<TcpLink> connectTcp(uint32_t address, uint16_t port, unsigned waitMs);

// A UDP socket with broadcasting allowed and no fixed local port.
class UdpSocket {
  public:
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool isOpen() const { return handle_ != -1; }
    bool sendTo(uint32_t address, uint16_t port, std::string_view data);
    // True when a datagram arrived within waitMs; sender is its address.
    bool receiveFrom(unsigned waitMs, uint32_t& sender);

  private:
    intptr_t handle_ = -1;
};

std::string hostName();
// The first IPv4 address registered for the host name; 0 when there is none.
uint32_t firstIPv4Of(const std::string& host);

} // namespace tansy::net
