#include "net/http_request.h"

#include "common/text.h"

#include <algorithm>

namespace tansy {

std::string normaliseHttpUrl(std::string_view url) {
    if (ansiLower(url.substr(0, 4)) == "http") return std::string(url);
    return "http://" + std::string(url);
}

std::string hostOfUrl(std::string_view normalisedUrl) {
    std::string_view rest = normalisedUrl;
    for (int field = 0; field < 2; ++field) {
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        rest.remove_prefix(slash + 1);
    }
    std::string_view host = rest.substr(0, rest.find('/'));
    return std::string(host.substr(0, host.find('?')));
}

std::vector<std::string> httpRequestLines(std::string_view normalisedUrl) {
    const std::string host = hostOfUrl(normalisedUrl);
    const std::string crlf = "\r\n";
    return {
        "GET " + std::string(normalisedUrl) + " HTTP/1.0" + crlf,
        "Accept: */*" + crlf,
        "Accept-Language: en-us" + crlf,
        "Host: " + host + crlf,
        "Pragma: no-cache" + crlf,
        "Referer: http://" + host + "/" + crlf,
        // Spelled without a hyphen: the servers we talk to have always seen it so.
        "UserAgent: webget 1.2 (" + host + ")" + crlf,
        crlf,
    };
}

std::string cutResponseHeader(std::string_view response) {
    size_t server = response.find("Server:");
    if (server == std::string_view::npos) return std::string(response);
    size_t blank = response.find("\r\n\r\n", server);
    if (blank == std::string_view::npos) return {};
    return std::string(response.substr(blank + 4));
}

long long httpResponseLimit(long long expectedSize) {
    if (expectedSize <= 0) return kUnknownSizeResponseLimit;
    return std::min(expectedSize, kLargestExpectedBody) + kResponseHeaderAllowance;
}

int progressPercent(long long received, long long expected) {
    if (expected <= 0) return 0;
    return static_cast<int>(100 * received / expected);
}

} // namespace tansy
