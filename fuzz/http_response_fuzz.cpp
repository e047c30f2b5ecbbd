// libFuzzer target for the HTTP client's byte-level decisions: the response
// header cut away from whatever a server sends, and a URL (as the update
// descriptor's server could redirect to one) split into host and request.
#include "net/http_request.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The body is always the response's own tail.
    const std::string body = tansy::cutResponseHeader(bytes);
    if (body.size() > bytes.size() || bytes.substr(bytes.size() - body.size()) != body)
        __builtin_trap();

    const std::string url = tansy::normaliseHttpUrl(bytes);
    const std::string host = tansy::hostOfUrl(url);
    if (host.find_first_of("/?") != std::string::npos) __builtin_trap();
    const auto lines = tansy::httpRequestLines(url);
    if (lines.size() != 8 || lines.back() != "\r\n") __builtin_trap();
    for (const std::string& line : lines)
        if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) __builtin_trap();

    long long expected = static_cast<long long>(size) - 100;
    const long long limit = tansy::httpResponseLimit(expected);
    if (limit <= 0 || limit > tansy::kLargestExpectedBody + tansy::kResponseHeaderAllowance)
        __builtin_trap();
    return 0;
}
