// A stand-in for the companion phone app.
//
//   companionemu DEVICE_FOLDER STATE_FOLDER
//
// Listens on 127.0.0.1 only (setting "listen", which must be a loopback
// address): UDP port 4643 for "Ping" datagrams, both on the address itself
// and on its broadcast form (last byte 255, where the wizard's discovery
// sends), and TCP port 4643 for one request per connection. Writes "ready" in
// the state folder once it listens, logs what it received to "companion.log"
// and keeps the last upload in "upload.bin". Runs until it is stopped.
#include "fixture_device.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
using SockLen = int;
constexpr Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket s) {
    closesocket(s);
}
void shutdownSending(Socket s) {
    shutdown(s, SD_SEND);
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket = int;
using SockLen = socklen_t;
constexpr Socket kNoSocket = -1;
void closeSocket(Socket s) {
    close(s);
}
void shutdownSending(Socket s) {
    shutdown(s, SHUT_WR);
}
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr unsigned short kPort = 4643;
// How much filler flood_greeting sends at most: more than a greeting may hold.
constexpr size_t kFloodLimit = 96u * 1024 * 1024;

struct Companion {
    fixture::Device device;
    std::string log;
    std::string state;
    int pings = 0;

    void note(const std::string& line) { fixture::appendLine(log, line); }
};

Socket boundSocket(int type, const std::string& address) {
    Socket s = socket(AF_INET, type, 0);
    if (s == kNoSocket) return s;
    int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        closeSocket(s);
        return kNoSocket;
    }
    return s;
}

void setReceiveWait(Socket s, int ms) {
#ifdef _WIN32
    DWORD wait = static_cast<DWORD>(ms);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
#else
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
#endif
}

bool sendAll(Socket s, const std::string& data) {
    size_t pos = 0;
    while (pos < data.size()) {
        int n = send(s, data.data() + pos, static_cast<int>(data.size() - pos), 0);
        if (n <= 0) return false;
        pos += static_cast<size_t>(n);
    }
    return true;
}

// The request line, without its CR LF; whatever followed it stays in extra.
bool readLine(Socket s, std::string& line, std::string& extra) {
    std::string got;
    char buffer[1024];
    for (;;) {
        size_t lf = got.find('\n');
        if (lf != std::string::npos) {
            line = got.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            extra = got.substr(lf + 1);
            return true;
        }
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        got.append(buffer, static_cast<size_t>(n));
    }
}

void answerPing(Companion& c, Socket from, Socket replyFrom, const char* via) {
    char buffer[1500];
    sockaddr_in sender{};
    SockLen len = sizeof sender;
    int n = recvfrom(from, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &len);
    if (n < 0) return;
    std::string text(buffer, static_cast<size_t>(n));
    ++c.pings;
    bool ignored = c.pings <= c.device.number("ignore_pings", 0);
    c.note("ping " + std::to_string(c.pings) + " " + text + " via " + via +
           (ignored ? " ignored" : " answered"));
    if (ignored || text != "Ping") return;
    std::string answer = "Pong " + c.device.setting("display_name", "Acme falcon");
    sendto(replyFrom, answer.data(), static_cast<int>(answer.size()), 0,
           reinterpret_cast<sockaddr*>(&sender), len);
}

std::string greetingReply(const Companion& c) {
    std::string root = c.device.setting("storage_root", "/sdcard/");
    std::string reply = c.device.setting("display_name", c.device.setting("brand") + " " +
                                                             c.device.setting("device")) +
                        "\n" + root + "\n";
    bool found = false;
    if (c.device.setting("greeting", "plain") == "full") {
        std::string listing = c.device.settingFile("listing", found);
        if (!found) c.device.recursiveListing(root, listing);
        reply += "**full listing**" + listing;
    } else {
        std::string list = c.device.settingFile("plain_list", found);
        reply += found ? list : c.device.relativeFileList(root);
    }
    return c.device.setting("reply_crlf", "0") == "1" ? fixture::withCrLf(reply) : reply;
}

void serveUpload(Companion& c, Socket s, const std::string& count, std::string extra,
                 Clock::time_point headerAt) {
    size_t declared = std::strtoul(count.c_str(), nullptr, 10);
    std::string content = std::move(extra);
    long long pauseMs = -1;
    if (!content.empty()) pauseMs = 0;
    char buffer[4096];
    setReceiveWait(s, 5000);
    while (content.size() < declared) {
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        if (pauseMs < 0)
            pauseMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - headerAt)
                          .count();
        content.append(buffer, static_cast<size_t>(n));
    }
    fixture::writeWhole((fs::u8path(c.state) / "upload.bin").u8string(), content);
    c.note("upload " + count + " received " + std::to_string(content.size()) + " pause_ms " +
           std::to_string(pauseMs));
}

void serveConnection(Companion& c, Socket s) {
    setReceiveWait(s, 3000);
    std::string line, extra;
    if (!readLine(s, line, extra)) {
        c.note("connection without a request line");
        return;
    }
    Clock::time_point headerAt = Clock::now();
    if (line.rfind("<<", 0) == 0) {
        std::string path = line.substr(2), content;
        bool found = c.device.readFile(path, content);
        bool empty = c.device.setting("empty_downloads", "0") == "1";
        c.note("download " + path + (found ? " " + std::to_string(content.size()) : " missing") +
               (empty ? " answered empty" : ""));
        if (found && !empty) sendAll(s, content);
        shutdownSending(s);
        // A client may repeat its request on the same connection; it gets
        // nothing more, since this side has already closed its half.
        std::string again, rest;
        if (readLine(s, again, rest)) c.note("repeated " + again);
        return;
    }
    if (line.rfind(">>", 0) == 0) {
        serveUpload(c, s, line.substr(2), extra, headerAt);
        return;
    }
    c.note("greeting " + line);
    if (c.device.setting("hold_greeting", "0") == "1") {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return;
    }
    if (c.device.setting("flood_greeting", "0") == "1") {
        // A peer that never stops: the reply's first lines, then filler until
        // the wizard hangs up, or past any sensible limit for one that does not.
        const std::string filler(64 * 1024, 'z');
        size_t sent = 0;
        bool open = sendAll(s, greetingReply(c));
        while (open && sent < kFloodLimit) {
            open = sendAll(s, filler);
            sent += filler.size();
        }
        c.note("flood " + std::to_string(sent) + (open ? " sent whole" : " cut off"));
        return;
    }
    sendAll(s, greetingReply(c));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: companionemu DEVICE_FOLDER STATE_FOLDER\n");
        return 2;
    }
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#else
    // A client that hangs up mid-reply ends a send, not this program.
    signal(SIGPIPE, SIG_IGN);
#endif
    Companion c;
    if (!c.device.load(argv[1])) {
        std::fprintf(stderr, "companionemu: no device.ini in %s\n", argv[1]);
        return 2;
    }
    c.state = argv[2];
    c.log = (fs::u8path(c.state) / "companion.log").u8string();

    std::string address = c.device.setting("listen", "127.0.0.1");
    if (address.rfind("127.", 0) != 0) {
        std::fprintf(stderr, "companionemu: listens on loopback addresses only\n");
        return 2;
    }
    std::string broadcast = address.substr(0, address.rfind('.') + 1) + "255";
    Socket unicast = boundSocket(SOCK_DGRAM, address);
    Socket broadcastPings = boundSocket(SOCK_DGRAM, broadcast);
    Socket listener = boundSocket(SOCK_STREAM, address);
    if (unicast == kNoSocket || listener == kNoSocket || listen(listener, 8) != 0) {
        std::fprintf(stderr, "companionemu: cannot listen on %s port %u\n", address.c_str(), kPort);
        return 1;
    }
    if (broadcastPings == kNoSocket) c.note("no socket on " + broadcast);
    fixture::writeWhole((fs::u8path(c.state) / "ready").u8string(), address + "\n");

    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(unicast, &readable);
        FD_SET(listener, &readable);
        Socket highest = unicast > listener ? unicast : listener;
        if (broadcastPings != kNoSocket) {
            FD_SET(broadcastPings, &readable);
            if (broadcastPings > highest) highest = broadcastPings;
        }
        if (select(static_cast<int>(highest + 1), &readable, nullptr, nullptr, nullptr) <= 0)
            continue;
        if (FD_ISSET(unicast, &readable)) answerPing(c, unicast, unicast, "unicast");
        if (broadcastPings != kNoSocket && FD_ISSET(broadcastPings, &readable))
            answerPing(c, broadcastPings, unicast, "broadcast");
        if (FD_ISSET(listener, &readable)) {
            Socket s = accept(listener, nullptr, nullptr);
            if (s == kNoSocket) continue;
            serveConnection(c, s);
            closeSocket(s);
        }
    }
}
