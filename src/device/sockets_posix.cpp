#include "device/sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tansy::net {
namespace {

sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = address;
    return a;
}

class PosixTcpLink : public TcpLink {
  public:
    explicit PosixTcpLink(int fd) : fd_(fd) {}
    ~PosixTcpLink() override { close(fd_); }
    bool send(std::string_view data) override {
        while (!data.empty()) {
            ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    int receive(char* buffer, int size) override {
        ssize_t n = recv(fd_, buffer, static_cast<size_t>(size), 0);
        return n < 0 ? -1 : static_cast<int>(n);
    }

  private:
    int fd_;
};

} // namespace

std::unique_ptr<TcpLink> connectTcp(uint32_t address, uint16_t port, unsigned waitMs) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return nullptr;
    sockaddr_in a = endpoint(address, port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return nullptr;
    }
    timeval tv{static_cast<time_t>(waitMs / 1000), static_cast<suseconds_t>(waitMs % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return std::make_unique<PosixTcpLink>(fd);
}

UdpSocket::UdpSocket() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    handle_ = fd;
}

UdpSocket::~UdpSocket() {
    if (handle_ != -1) close(static_cast<int>(handle_));
}

bool UdpSocket::sendTo(uint32_t address, uint16_t port, std::string_view data) {
    sockaddr_in a = endpoint(address, port);
    return sendto(static_cast<int>(handle_), data.data(), data.size(), 0,
                  reinterpret_cast<sockaddr*>(&a), sizeof a) == static_cast<ssize_t>(data.size());
}

bool UdpSocket::receiveFrom(unsigned waitMs, uint32_t& sender) {
    pollfd p{static_cast<int>(handle_), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(waitMs)) <= 0) return false;
    char buffer[1500];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    if (recvfrom(static_cast<int>(handle_), buffer, sizeof buffer, 0,
                 reinterpret_cast<sockaddr*>(&from), &len) < 0)
        return false;
    sender = from.sin_addr.s_addr;
    return true;
}

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

uint32_t firstIPv4Of(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 0;
    uint32_t address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(list);
    return address;
}

} // namespace tansy::net
