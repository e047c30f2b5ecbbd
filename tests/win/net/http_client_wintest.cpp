// The HTTP client and the system downloader against real servers on
// loopback (raw.example.com: a byte-level server; the others: nginx).
#include "loopback_web.h"
#include "net/http_client.h"
#include "net/http_request.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

using test::LoopbackWeb;
using test::RawServer;

const char kReply[] = "HTTP/1.0 200 OK\r\nServer: raw\r\nContent-Type: text/plain\r\n\r\nhello";

struct RequestCase {
    const char* name;
    const char* url;
    const char* requestLine;
    const char* hostLine;
};

TEST(HttpGet, SendsTheExactRequestForEachUrlForm) {
    RequestCase cases[] = {
        {"no scheme", "raw.example.com/NUV/f.txt", "GET http://raw.example.com/NUV/f.txt HTTP/1.0",
         "Host: raw.example.com"},
        {"port kept in the host", "http://raw.example.com:8080/f",
         "GET http://raw.example.com:8080/f HTTP/1.0", "Host: raw.example.com:8080"},
        {"query right after the host", "http://raw.example.com?v=1",
         "GET http://raw.example.com?v=1 HTTP/1.0", "Host: raw.example.com"},
    };
    for (const RequestCase& c : cases) {
        RawServer server(RawServer::Reply::BytesThenClose, kReply);
        ASSERT_TRUE(server.listening());
        std::string body = "stale";
        double seconds = httpGet(c.url, body, 0);
        EXPECT_GE(seconds, 0) << c.name;
        EXPECT_EQ(body, "hello") << c.name;
        std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        std::string hostName = std::string(c.hostLine).substr(6);
        EXPECT_EQ(requests[0], std::string(c.requestLine) + "\r\nAccept: */*\r\n" +
                                   "Accept-Language: en-us\r\n" + c.hostLine + "\r\n" +
                                   "Pragma: no-cache\r\nReferer: http://" + hostName + "/\r\n" +
                                   "UserAgent: webget 1.2 (" + hostName + ")\r\n\r\n")
            << c.name;
    }
}

TEST(HttpGet, ReadsExactly1024BytesThenTheClose) {
    std::string reply(1024, 'x');
    reply.replace(0, 10, "HTTP/1.0 2");
    RawServer server(RawServer::Reply::BytesThenClose, reply);
    std::string body;
    EXPECT_GE(httpGet("http://raw.example.com/k", body, 0), 0);
    EXPECT_EQ(body, reply); // no "Server:", so the whole response
}

TEST(HttpGet, ServerThatNeverAnswersFailsAfterTheReceiveLimit) {
    RawServer server(RawServer::Reply::NeverAnswer, "");
    std::string body;
    DWORD started = GetTickCount();
    EXPECT_EQ(httpGet("http://raw.example.com/silent", body, 0), -1);
    DWORD took = GetTickCount() - started;
    EXPECT_GE(took, 4500u);
    EXPECT_EQ(body, "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpGet, APeerThatNeverStopsSendingIsCutOffAtTheLimit) {
    // The expected size of the updater, then no size at all: either way the
    // client stops reading soon after the limit and keeps nothing.
    for (long long expected : {2000LL, 0LL}) {
        RawServer server(RawServer::Reply::NeverStops, "HTTP/1.0 200 OK\r\nServer: raw\r\n\r\n");
        ASSERT_TRUE(server.listening());
        std::string body = "stale";
        EXPECT_EQ(httpGet("http://raw.example.com/NUV/tansy-apk/updater.x", body, expected), -1)
            << expected;
        EXPECT_EQ(body, "") << expected;
        // What the server got out before the client hung up, allowing for
        // what the sockets' buffers hold.
        EXPECT_LT(server.fillerSent(),
                  static_cast<size_t>(httpResponseLimit(expected)) + 8u * 1024 * 1024)
            << expected;
    }
}

TEST(HttpGet, NoServerOrUnknownHostFailsAtOnceWithNothingSent) {
    std::string body = "stale";
    EXPECT_EQ(httpGet("http://raw.example.com/none", body, 0), -1); // nothing listens
    EXPECT_EQ(body, "");
    EXPECT_EQ(httpGet("http://unknown.example.com/none", body, 0), -1);
}

TEST(HttpGet, FetchesFromTheWebServerWithHeaderCut) {
    LoopbackWeb& web = LoopbackWeb::instance();
    ASSERT_TRUE(web.running()) << web.failure();
    std::string updater(5000, '\0');
    for (size_t i = 0; i < updater.size(); ++i)
        updater[i] = static_cast<char>(i * 7);
    web.put("NUV/tansy-apk/updater.x", updater);
    std::string body;
    EXPECT_GE(httpGet("http://update.example.com/NUV/tansy-apk/updater.x", body, 0), 0);
    EXPECT_TRUE(body == updater) << body.size();
    EXPECT_GE(httpGet("update.example.com/NUV/missing", body, 0), 0); // an error page is a body
    EXPECT_NE(body.find("404"), std::string::npos);
}

TEST(DownloadToText, FetchesOverHttpsAndLeavesNoTemporaryFile) {
    LoopbackWeb& web = LoopbackWeb::instance();
    ASSERT_TRUE(web.running()) << web.failure();
    web.put("NUV/tansy-apk/lastversion.dat", "v2017-01-01;0;10;ABC\r\n");
    EXPECT_EQ(downloadToText("https://update.example.com/NUV/tansy-apk/lastversion.dat"),
              "v2017-01-01;0;10;ABC\r\n");
    // A changed file is seen at once, not a cached copy.
    web.put("NUV/tansy-apk/lastversion.dat", "v2018-02-02;1;20;DEF");
    EXPECT_EQ(downloadToText("https://update.example.com/NUV/tansy-apk/lastversion.dat"),
              "v2018-02-02;1;20;DEF");
    // A missing file: the downloader reports a failure or hands over the
    // server's error page; either way nothing that reads as a descriptor.
    std::string missing = downloadToText("https://update.example.com/NUV/none.dat");
    EXPECT_TRUE(missing.empty() || missing[0] == '<') << missing;
    EXPECT_EQ(downloadToText("https://unknown.example.com/x"), "");

    // A "descriptor" larger than any text the checks fetch is not read in.
    web.put("NUV/tansy-apk/huge.dat", std::string(kUnknownSizeResponseLimit + 1, 'v'));
    EXPECT_EQ(downloadToText("https://update.example.com/NUV/tansy-apk/huge.dat").size(), 0u);
    web.remove("NUV/tansy-apk/huge.dat");

    char temp[MAX_PATH];
    GetEnvironmentVariableA("TEMP", temp, sizeof temp);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "\\*.htm").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

} // namespace
} // namespace tansy
