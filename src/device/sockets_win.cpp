#include "device/sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace tansy::net {
namespace {

void startWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = address;
    return a;
}

class WinTcpLink : public TcpLink {
  public:
    explicit WinTcpLink(SOCKET s) : s_(s) {}
    ~WinTcpLink() override { closesocket(s_); }
    bool send(std::string_view data) override {
        while (!data.empty()) {
            int n = ::send(s_, data.data(), static_cast<int>(data.size()), 0);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    int receive(char* buffer, int size) override {
        int n = recv(s_, buffer, size, 0);
        return n == SOCKET_ERROR ? -1 : n;
    }

  private:
    SOCKET s_;
};

} // namespace

std::unique_ptr<TcpLink> connectTcp(uint32_t address, uint16_t port, unsigned waitMs) {
    startWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return nullptr;
    sockaddr_in a = endpoint(address, port);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        closesocket(s);
        return nullptr;
    }
    DWORD wait = waitMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    return std::make_unique<WinTcpLink>(s);
}

UdpSocket::UdpSocket() {
    startWinsock();
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return;
    BOOL yes = TRUE;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&yes), sizeof yes);
    handle_ = static_cast<intptr_t>(s);
}

UdpSocket::~UdpSocket() {
    if (handle_ != -1) closesocket(static_cast<SOCKET>(handle_));
}

bool UdpSocket::sendTo(uint32_t address, uint16_t port, std::string_view data) {
    sockaddr_in a = endpoint(address, port);
    return sendto(static_cast<SOCKET>(handle_), data.data(), static_cast<int>(data.size()), 0,
                  reinterpret_cast<sockaddr*>(&a), sizeof a) == static_cast<int>(data.size());
}

bool UdpSocket::receiveFrom(unsigned waitMs, uint32_t& sender) {
    SOCKET s = static_cast<SOCKET>(handle_);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval tv{static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000 * 1000)};
    if (select(0, &readable, nullptr, nullptr, &tv) <= 0) return false;
    char buffer[1500];
    sockaddr_in from{};
    int len = sizeof from;
    if (recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len) ==
        SOCKET_ERROR)
        return false;
    sender = from.sin_addr.s_addr;
    return true;
}

std::string hostName() {
    startWinsock();
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

uint32_t firstIPv4Of(const std::string& host) {
    startWinsock();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 0;
    uint32_t address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(list);
    return address;
}

} // namespace tansy::net
