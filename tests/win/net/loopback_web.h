// Test servers on loopback, inside the tests' private network namespace.
//
// LoopbackWeb: Debian's nginx, started by the tests (Wine starts Linux
// programs too) with a private configuration and document root in the
// build folder, on 127.0.0.1 ports 80 and 443. Its HTTPS certificate is
// made for the run and trusted by the current user's Root store of the
// test Wine prefix while the server runs. The private hosts file that ./dev
// mounts in the namespace points the example names at it.
//
// RawServer: a byte-level server on 127.0.0.2 port 80 (raw.example.com)
// that records each request and answers with a script.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tansy::test {

class LoopbackWeb {
  public:
    // Started on first use (and again after stop), stopped when the tests end.
    static LoopbackWeb& instance();
    bool running() const { return running_; }
    const std::string& failure() const { return failure_; }
    // Files served from the document root; path relative, with "/".
    void put(const std::string& path, std::string_view bytes);
    void remove(const std::string& path);
    // Stops the server (the next instance() starts it again).
    void stop();
    // Stops the server if a test started it, so that a test which needs the
    // network to stay silent finds no answer on the example addresses.
    static void stopIfRunning();
    // Stops it and withdraws the certificate's trust: the end of the tests.
    void shutDown();

  private:
    LoopbackWeb();
    bool start();
    bool makeCertificate();
    bool trustCertificate(bool trust);
    std::string unixBase_; // ends with "/"
    std::string base_;     // the same as a Windows path, ends with "\"
    bool running_ = false;
    bool trusted_ = false;
    std::string failure_;
};

// Runs a Linux program (absolute path) with arguments and waits until
// doneFile exists or timeoutMs have passed; true when it appeared.
bool runLinuxProgram(const std::string& program, const std::string& arguments,
                     const std::string& doneFile, int timeoutMs);

class RawServer {
  public:
    enum class Reply {
        BytesThenClose, // send the reply, then close
        NeverAnswer,    // read the request and say nothing until stopped
        NeverStops,     // send the reply, then filler until the client hangs up
    };
    // How much filler NeverStops sends at most, so that a client that keeps
    // reading still sees an end (and a test that fails does not fill the memory).
    static constexpr size_t kFillerLimit = 48u * 1024 * 1024;
    // holdMs: how long the connection stays open after the reply.
    RawServer(Reply mode, std::string reply, int holdMs = 0);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    bool listening() const { return listener_ != INVALID_SOCKET; }
    // Requests received so far, each up to and including its blank line.
    std::vector<std::string> requests();
    // Bytes of filler sent so far in NeverStops mode.
    size_t fillerSent() const { return fillerSent_; }

  private:
    static DWORD WINAPI serve(void* self);
    Reply mode_;
    std::string reply_;
    int holdMs_;
    SOCKET listener_ = INVALID_SOCKET;
    HANDLE thread_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> fillerSent_{0};
    std::mutex lock_;
    std::vector<std::string> requests_;
};

} // namespace tansy::test
