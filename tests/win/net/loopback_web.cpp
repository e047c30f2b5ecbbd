#include "loopback_web.h"

#include "platform/files.h"

#include <wincrypt.h>

#include <gtest/gtest.h>

namespace tansy::test {
namespace {

constexpr int kStartLimitMs = 15000;
constexpr char kNginx[] = "/usr/sbin/nginx";
constexpr char kOpenssl[] = "/usr/bin/openssl";

std::string windowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool fileHasContent(const std::string& path) {
    std::string content;
    return files::readWholeFile(path, content) && !content.empty();
}

// A successful connect means something is listening on the port; the socket is closed at once
// either way.
bool portAnswers(const char* address, unsigned short port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = inet_addr(address);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    closesocket(s);
    return ok;
}

// Held in function-local statics, so WSAStartup runs once, the first time either server is used.
struct WinsockForTests {
    WinsockForTests() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

// Stops the server when the test program ends normally.
class StopAtEnd : public ::testing::Environment {
  public:
    explicit StopAtEnd(LoopbackWeb* web) : web_(web) {}
    void TearDown() override { web_->shutDown(); }

  private:
    LoopbackWeb* web_;
};

} // namespace

// Returns true only if doneFile exists. It first waits up to timeoutMs for the process, then polls
// for the file for up to another timeoutMs in 50 ms steps, because the launched program can exit
// before its file appears. With a timeout of 0 it does not wait at all, and the result is only
// whether the file already exists.
bool runLinuxProgram(const std::string& program, const std::string& arguments,
                     const std::string& doneFile, int timeoutMs) {
    std::string commandLine = windowsPathOf(program) + " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    if (process.hProcess) {
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeoutMs));
        CloseHandle(process.hProcess);
    }
    if (process.hThread) CloseHandle(process.hThread);
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (files::fileExists(doneFile)) return true;
        Sleep(50);
    }
    return files::fileExists(doneFile);
}

namespace {
LoopbackWeb* gStartedWeb = nullptr;
}

// Works through gStartedWeb, which instance sets, so it does nothing before instance has first
// been called.
void LoopbackWeb::stopIfRunning() {
    if (gStartedWeb && gStartedWeb->running_) gStartedWeb->stop();
}

// The lambda runs once: it creates the server and hands gtest a StopAtEnd for it. A recorded
// failure_ stops later calls from retrying the start, while a server stopped without a failure is
// started again on the next call.
LoopbackWeb& LoopbackWeb::instance() {
    static WinsockForTests winsock;
    static LoopbackWeb* web = [] {
        auto* created = new LoopbackWeb;
        ::testing::AddGlobalTestEnvironment(new StopAtEnd(created));
        return created;
    }();
    gStartedWeb = web;
    if (!web->running_ && web->failure_.empty()) web->running_ = web->start();
    return *web;
}

// The same folder is kept in two forms: unixBase_ for arguments to nginx and openssl, and base_
// for this process's own file calls.
LoopbackWeb::LoopbackWeb() {
    unixBase_ = std::string(TANSY_BINARY_DIR) + "/nginx-test/";
    base_ = windowsPathOf(unixBase_);
}

// The old cert.pem is deleted first, so the waits below can only succeed on a newly written file.
// The certificate is a self-signed P-256 CA valid for two days, named for update.example.com and
// nuv.example.com.
bool LoopbackWeb::makeCertificate() {
    DeleteFileA((base_ + "cert.pem").c_str());
    std::string args =
        "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout " +
        unixBase_ + "key.pem -out " + unixBase_ +
        "cert.pem -subj /CN=update.example.com -addext "
        "subjectAltName=DNS:update.example.com,DNS:nuv.example.com -addext "
        "basicConstraints=critical,CA:TRUE";
    if (!runLinuxProgram(kOpenssl, args, base_ + "cert.pem", kStartLimitMs)) return false;
    // Polls until the file has content, then sleeps 200 ms more so that a partly written PEM is
    // not read.
    for (int waited = 0; waited < kStartLimitMs && !fileHasContent(base_ + "cert.pem");
         waited += 50)
        Sleep(50);
    Sleep(200); // let the writer finish
    return fileHasContent(base_ + "cert.pem");
}

// Both trusting and withdrawing add the certificate with replace-existing. To withdraw, the
// context just added is deleted again, which removes the certificate from Root.
bool LoopbackWeb::trustCertificate(bool trust) {
    std::string pem;
    if (!files::readWholeFile(base_ + "cert.pem", pem)) return false;
    DWORD size = 0;
    // The first call with a null buffer only reports the DER size that the second call fills.
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                              nullptr))
        return false;
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                         nullptr);
    HCERTSTORE root =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "Root");
    if (!root) return false;
    bool done = false;
    PCCERT_CONTEXT added = nullptr;
    if (CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
        done = trust || CertDeleteCertificateFromStore(added); // deleting frees the context
        if (trust) CertFreeCertificateContext(added);
    }
    CertCloseStore(root, 0);
    return done;
}

// The log, tmp and root folders must exist before nginx starts, since the configuration points its
// logs, temporary paths and document root at them.
bool LoopbackWeb::start() {
    for (const char* folder : {"", "root\\", "logs\\", "tmp\\"})
        files::createFolders(base_ + folder);
    // One certificate for the whole run: a restarted server keeps it.
    if (!trusted_) {
        if (!makeCertificate()) {
            failure_ = "openssl did not make the test certificate";
            return false;
        }
        if (!trustCertificate(true)) {
            failure_ = "the test certificate could not be trusted";
            return false;
        }
        trusted_ = true;
    }
    const std::string& b = unixBase_;
    std::string conf = "user root;\n"
                       "daemon on;\n"
                       "worker_processes 1;\n"
                       "pid " +
                       b +
                       "nginx.pid;\n"
                       "error_log " +
                       b +
                       "logs/error.log;\n"
                       "events { worker_connections 64; }\n"
                       "http {\n"
                       "  access_log " +
                       b +
                       "logs/access.log;\n"
                       "  client_body_temp_path " +
                       b +
                       "tmp/body;\n"
                       "  proxy_temp_path " +
                       b +
                       "tmp/proxy;\n"
                       "  fastcgi_temp_path " +
                       b +
                       "tmp/fastcgi;\n"
                       "  uwsgi_temp_path " +
                       b +
                       "tmp/uwsgi;\n"
                       "  scgi_temp_path " +
                       b +
                       "tmp/scgi;\n"
                       "  default_type application/octet-stream;\n"
                       "  server {\n"
                       "    listen 127.0.0.1:80;\n"
                       "    listen 127.0.0.1:443 ssl;\n"
                       "    ssl_certificate " +
                       b +
                       "cert.pem;\n"
                       "    ssl_certificate_key " +
                       b +
                       "key.pem;\n"
                       "    root " +
                       b +
                       "root;\n"
                       "  }\n"
                       "}\n";
    files::writeWholeFile(base_ + "nginx.conf", conf);
    // Deleted so that runLinuxProgram waits for the pid file of this start and not an old one.
    DeleteFileA((base_ + "nginx.pid").c_str());
    runLinuxProgram(kNginx, "-p " + b + " -e " + b + "logs/error.log -c " + b + "nginx.conf",
                    base_ + "nginx.pid", kStartLimitMs);
    // Ready only when both the plain and the TLS ports accept connections, checked every 100 ms
    // for up to 15 s; otherwise failure_ carries nginx's error log.
    for (int waited = 0; waited < kStartLimitMs; waited += 100) {
        if (portAnswers("127.0.0.1", 80) && portAnswers("127.0.0.1", 443)) return true;
        Sleep(100);
    }
    std::string log;
    files::readWholeFile(base_ + "logs\\error.log", log);
    failure_ = "nginx did not start: " + log;
    return false;
}

// For example, "platform-tools/good-win.zip" is written to base_ +
// "root\platform-tools\good-win.zip", after creating the folders up to the last backslash.
void LoopbackWeb::put(const std::string& path, std::string_view bytes) {
    std::string file = base_ + "root\\" + path;
    for (char& c : file)
        if (c == '/') c = '\\';
    files::createFolders(file.substr(0, file.rfind('\\') + 1));
    files::writeWholeFile(file, bytes);
}

void LoopbackWeb::remove(const std::string& path) {
    std::string file = base_ + "root\\" + path;
    for (char& c : file)
        if (c == '/') c = '\\';
    DeleteFileA(file.c_str());
}

void LoopbackWeb::shutDown() {
    stop();
    if (trusted_) trustCertificate(false);
    trusted_ = false;
}

// running_ is cleared first, so a second call does nothing. The stop command is run with a zero
// timeout, so the loop below is what waits, up to 15 s, for nginx to remove its pid file.
void LoopbackWeb::stop() {
    if (!running_) return;
    running_ = false;
    std::string pid = base_ + "nginx.pid";
    runLinuxProgram(kNginx,
                    "-p " + unixBase_ + " -e " + unixBase_ + "logs/error.log -c " + unixBase_ +
                        "nginx.conf -s stop",
                    base_ + "stopped.none", 0);
    for (int waited = 0; waited < kStartLimitMs && files::fileExists(pid); waited += 100)
        Sleep(100);
}

//--- the byte-level server ---------------------------------------------------

RawServer::RawServer(Reply mode, std::string reply, int holdMs)
    : mode_(mode), reply_(std::move(reply)), holdMs_(holdMs) {
    static WinsockForTests winsock;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL reuse = TRUE;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
               sizeof reuse);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(80);
    at.sin_addr.s_addr = inet_addr("127.0.0.2");
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        listen(listener_, 8) != 0) {
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return;
    }
    thread_ = CreateThread(nullptr, 0, serve, this, 0, nullptr);
}

// Closing the listener makes the blocked accept fail, which ends serve; the thread is given up to
// 10 s to finish.
RawServer::~RawServer() {
    stopping_ = true;
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (thread_) {
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
    }
}

// Returns a copy taken under the lock, because serve appends from its own thread.
std::vector<std::string> RawServer::requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

namespace {

// Loops over partial sends and returns false as soon as send reports an error or a closed peer.
bool sendAll(SOCKET peer, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = send(peer, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Handles one connection at a time. It reads until the blank line that ends the header, or until
// the peer closes, and stores the bytes read, which can include some bytes past the header.
DWORD WINAPI RawServer::serve(void* parameter) {
    auto* self = static_cast<RawServer*>(parameter);
    while (!self->stopping_) {
        SOCKET peer = accept(self->listener_, nullptr, nullptr);
        if (peer == INVALID_SOCKET) break;
        std::string request;
        char buffer[512];
        while (request.find("\r\n\r\n") == std::string::npos) {
            int n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> guard(self->lock_);
            self->requests_.push_back(request);
        }
        // In NeverStops mode, 64 KiB chunks of 'z' follow the reply until a send fails, the server
        // is stopping, or kFillerLimit is reached. fillerSent_ counts only whole chunks that were
        // sent.
        if (self->mode_ == Reply::BytesThenClose || self->mode_ == Reply::NeverStops) {
            bool open = sendAll(peer, self->reply_);
            if (self->mode_ == Reply::NeverStops) {
                const std::string filler(64 * 1024, 'z');
                while (open && !self->stopping_ && self->fillerSent_ < kFillerLimit) {
                    open = sendAll(peer, filler);
                    if (open) self->fillerSent_ += filler.size();
                }
            }
            Sleep(static_cast<DWORD>(self->holdMs_));
        } else {
            // Any other mode, NeverAnswer included, holds the connection open and silent until the
            // destructor sets stopping_.
            while (!self->stopping_)
                Sleep(50);
        }
        // Shutting down the send side first lets the client see the end of the data before the
        // socket is closed.
        shutdown(peer, SD_SEND);
        closesocket(peer);
    }
    return 0;
}

} // namespace tansy::test
