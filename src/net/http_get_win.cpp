// The small HTTP/1.0 client on Winsock.
#include "net/http_client.h"

#include "device/command_runner.h"
#include "net/http_request.h"
#include "net/progress_ring_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace tansy {
namespace {

constexpr int kConnectLimitMs = 5000;
constexpr int kReceiveLimitMs = 5000;
constexpr unsigned kConnectPollMs = 10;
constexpr size_t kChunk = 1024;
constexpr size_t kLongestUrlForConnect = 259;
constexpr char kPort[] = "80";

// Keeps Winsock started for as long as it lives; each thread that uses
// sockets holds one, so an abandoned connect can finish on its own.
class WinsockUse {
  public:
    WinsockUse() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUse() {
        if (started_) WSACleanup();
    }
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;
    bool started() const { return started_; }

  private:
    bool started_ = false;
};

class Socket {
  public:
    explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
    ~Socket() { reset(); }
    Socket(Socket&& other) noexcept : s_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET get() const { return s_; }
    explicit operator bool() const { return s_ != INVALID_SOCKET; }
    SOCKET release() {
        SOCKET s = s_;
        s_ = INVALID_SOCKET;
        return s;
    }
    void reset(SOCKET s = INVALID_SOCKET) {
        if (s_ != INVALID_SOCKET) closesocket(s_);
        s_ = s;
    }

  private:
    SOCKET s_;
};

struct AddressList {
    addrinfo* list = nullptr;
    ~AddressList() {
        if (list) freeaddrinfo(list);
    }
};

// One TCP connection attempt to one address, ending after timeoutMs at most.
Socket connectWithin(const addrinfo& address, int timeoutMs) {
    Socket s(socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    if (!s) return Socket();
    u_long nonBlocking = 1;
    ioctlsocket(s.get(), FIONBIO, &nonBlocking);
    if (connect(s.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) {
        // connected at once
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s.get(), &writable);
        FD_SET(s.get(), &failed);
        timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (select(0, nullptr, &writable, &failed, &limit) <= 0 || FD_ISSET(s.get(), &failed))
            return Socket();
        int error = 0;
        int size = sizeof error;
        getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
        if (error != 0) return Socket();
    } else {
        return Socket();
    }
    u_long blocking = 0;
    ioctlsocket(s.get(), FIONBIO, &blocking);
    return s;
}

// What the connect thread and its caller share. The caller may stop waiting
// (abandon); the thread then closes its own connection when it finishes, so
// a late result holds nothing and reaches nobody.
struct ConnectAttempt {
    std::mutex lock;
    bool finished = false;
    bool abandoned = false;
    SOCKET result = INVALID_SOCKET;
};

struct ConnectOrder {
    std::shared_ptr<ConnectAttempt> attempt;
    std::string url;
};

DWORD WINAPI connectThread(void* parameter) {
    std::unique_ptr<ConnectOrder> order(static_cast<ConnectOrder*>(parameter));
    const std::shared_ptr<ConnectAttempt>& attempt = order->attempt;
    const std::string& url = order->url;
    WinsockUse winsock;
    Socket connection;
    if (winsock.started()) {
        std::string host = hostOfUrl(url);
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        AddressList addresses;
        if (!host.empty() && getaddrinfo(host.c_str(), kPort, &hints, &addresses.list) == 0) {
            for (addrinfo* a = addresses.list; a && !connection; a = a->ai_next)
                connection = connectWithin(*a, kConnectLimitMs);
        }
    }
    std::lock_guard<std::mutex> guard(attempt->lock);
    attempt->finished = true;
    if (!attempt->abandoned) attempt->result = connection.release();
    // An abandoned attempt's connection closes here, with the thread's Winsock use.
    return 0;
}

Socket connectOnShortLivedThread(const std::string& url) {
    auto attempt = std::make_shared<ConnectAttempt>();
    auto* order = new ConnectOrder{attempt, url.substr(0, kLongestUrlForConnect)};
    HANDLE thread = CreateThread(nullptr, 0, connectThread, order, 0, nullptr);
    if (!thread) {
        delete order;
        return Socket();
    }
    CloseHandle(thread); // the thread ends on its own; nobody waits for it
    auto started = std::chrono::steady_clock::now();
    while (true) {
        {
            std::lock_guard<std::mutex> guard(attempt->lock);
            if (attempt->finished) return Socket(attempt->result);
            auto waited = std::chrono::steady_clock::now() - started;
            if (waited > std::chrono::milliseconds(kConnectLimitMs)) {
                attempt->abandoned = true;
                return Socket();
            }
        }
        pumpWait(kConnectPollMs);
    }
}

bool sendAll(SOCKET s, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

double httpGet(const std::string& url, std::string& body, long long expectedSize) {
    body.clear();
    if (expectedSize > 0) beginProgress();
    const std::string full = normaliseHttpUrl(url);
    const auto started = std::chrono::steady_clock::now();

    WinsockUse winsock;
    if (!winsock.started()) return -1;
    Socket connection = connectOnShortLivedThread(full);
    if (!connection) return -1;
    DWORD limit = kReceiveLimitMs;
    setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
               sizeof limit);

    for (const std::string& line : httpRequestLines(full))
        if (!sendAll(connection.get(), line)) return -1;

    std::string response;
    long long received = 0;
    const long long largest = httpResponseLimit(expectedSize);
    char chunk[kChunk];
    while (true) {
        int n = recv(connection.get(), chunk, static_cast<int>(sizeof chunk), 0);
        if (n == 0) break;
        if (n < 0) {
            body = response;
            return -1;
        }
        // More than the answer can hold: whatever it is, it is not what was
        // asked for, and it is not kept.
        if (static_cast<long long>(response.size()) + n > largest) return -1;
        response.append(chunk, static_cast<size_t>(n));
        if (expectedSize > 0) {
            received += n;
            int percent = progressPercent(received, expectedSize);
            if (percent > 0) showProgress(std::min(percent, 100));
        }
    }
    if (expectedSize > 0) showProgress(100);
    connection.reset();
    body = cutResponseHeader(response);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    return took.count();
}

} // namespace tansy
