#include "net/http_request.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

TEST(HttpUrl, SchemeIsAddedOnlyWhenMissing) {
    EXPECT_EQ(normaliseHttpUrl("update.example.com/a/b"), "http://update.example.com/a/b");
    EXPECT_EQ(normaliseHttpUrl("HTTP://x/y"), "HTTP://x/y");
    EXPECT_EQ(normaliseHttpUrl("https://x/y"), "https://x/y");
    EXPECT_EQ(normaliseHttpUrl("htt"), "http://htt");
    EXPECT_EQ(normaliseHttpUrl(""), "http://");
}

TEST(HttpUrl, HostIsTheThirdFieldCutAtQuestionMark) {
    struct Case {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://update.example.com/NUV/tansy-apk/updater.x", "update.example.com"},
        {"http://update.example.com:8080/x", "update.example.com:8080"},
        {"http://update.example.com?v=1/2", "update.example.com"},
        {"http://update.example.com", "update.example.com"},
        {"http://h/", "h"},
        {"http:/h", ""},
        {"http://", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostOfUrl(c.url), c.host) << c.url;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

TEST(HttpRequest, ExactBytesForEachUrlForm) {
    struct Case {
        const char* given;
        const char* bytes;
    } cases[] = {
        {"update.example.com/NUV/tansy-apk/updater.x",
         "GET http://update.example.com/NUV/tansy-apk/updater.x HTTP/1.0\r\n"
         "Accept: */*\r\n"
         "Accept-Language: en-us\r\n"
         "Host: update.example.com\r\n"
         "Pragma: no-cache\r\n"
         "Referer: http://update.example.com/\r\n"
         "UserAgent: webget 1.2 (update.example.com)\r\n"
         "\r\n"},
        {"http://raw.example.com:8080/f", "GET http://raw.example.com:8080/f HTTP/1.0\r\n"
                                          "Accept: */*\r\n"
                                          "Accept-Language: en-us\r\n"
                                          "Host: raw.example.com:8080\r\n"
                                          "Pragma: no-cache\r\n"
                                          "Referer: http://raw.example.com:8080/\r\n"
                                          "UserAgent: webget 1.2 (raw.example.com:8080)\r\n"
                                          "\r\n"},
        {"http://raw.example.com?a=1&b=/c", "GET http://raw.example.com?a=1&b=/c HTTP/1.0\r\n"
                                            "Accept: */*\r\n"
                                            "Accept-Language: en-us\r\n"
                                            "Host: raw.example.com\r\n"
                                            "Pragma: no-cache\r\n"
                                            "Referer: http://raw.example.com/\r\n"
                                            "UserAgent: webget 1.2 (raw.example.com)\r\n"
                                            "\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = httpRequestLines(normaliseHttpUrl(c.given));
        EXPECT_EQ(lines.size(), 8u);
        EXPECT_EQ(joined(lines), c.bytes) << c.given;
        for (const std::string& line : lines)
            EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    }
}

TEST(HttpResponse, HeaderIsCutAfterServerLine) {
    struct Case {
        const char* name;
        std::string response;
        std::string body;
    } cases[] = {
        {"usual", "HTTP/1.1 200 OK\r\nServer: nginx\r\nContent-Length: 4\r\n\r\nbody", "body"},
        {"no Server line", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody"},
        {"error page", "HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n<html>404</html>",
         "<html>404</html>"},
        {"body holds blank lines", "Server: x\r\n\r\na\r\n\r\nb", "a\r\n\r\nb"},
        {"binary body", std::string("Server: x\r\n\r\n\0\x01\xff", 16),
         std::string("\0\x01\xff", 3)},
        {"lower-case server is no Server", "HTTP/1.0 200 OK\r\nserver: x\r\n\r\nb",
         "HTTP/1.0 200 OK\r\nserver: x\r\n\r\nb"},
        {"header never ends", "HTTP/1.0 200 OK\r\nServer: x\r\n", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutResponseHeader(c.response), c.body) << c.name;
}

TEST(HttpProgress, PercentIsFloored) {
    EXPECT_EQ(progressPercent(1000, 2000), 50);
    EXPECT_EQ(progressPercent(1999, 2000), 99);
    EXPECT_EQ(progressPercent(19, 2000), 0);
    EXPECT_EQ(progressPercent(2300, 2000), 115); // the header counts too; callers clamp
    EXPECT_EQ(progressPercent(10, 0), 0);
    EXPECT_EQ(progressPercent(10, -5), 0);
}

TEST(HttpResponse, LimitIsTheExpectedSizePlusRoomForTheHeader) {
    struct Case {
        long long expected;
        long long limit;
    } cases[] = {
        {2000, 2000 + 64 * 1024},
        {1, 1 + 64 * 1024},
        {0, 16 * 1024 * 1024}, // size unknown
        {-1, 16 * 1024 * 1024},
        // A descriptor that promises an enormous updater does not open the gate.
        {64LL * 1024 * 1024, 64LL * 1024 * 1024 + 64 * 1024},
        {1LL << 40, 64LL * 1024 * 1024 + 64 * 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(httpResponseLimit(c.expected), c.limit) << c.expected;
}

} // namespace
} // namespace tansy
