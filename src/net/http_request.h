// The byte-level decisions of the small HTTP/1.0 client: how a URL is
// completed and split, the exact request it sends, how the response header
// is cut away and how far the progress ring goes. No sockets here, so every
// rule can be checked natively.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// "http://" is put in front of a URL that does not start with "http" (its
// first four characters compared without regard to letter case).
std::string normaliseHttpUrl(std::string_view url);

// The host of a normalised URL: its third "/"-separated field, cut before
// the first "?". A port written after a colon stays part of the host; the
// client always connects to port 80.
std::string hostOfUrl(std::string_view normalisedUrl);

// The request lines, each ended by CR LF, in the order they are sent (one
// send per line). The last one is the empty line that ends the header.
std::vector<std::string> httpRequestLines(std::string_view normalisedUrl);

// The body of a whole response: what follows the first CR LF CR LF after the
// first "Server:". A response without "Server:" comes back whole, header
// included; one with "Server:" but no blank line after it gives empty text.
std::string cutResponseHeader(std::string_view response);

// The most a whole response (header and body) may hold before the client
// gives up on it: a peer that never stops sending must not fill the memory.
// With a known size, that size (itself taken as at most kLargestExpectedBody)
// plus kResponseHeaderAllowance; without one, kUnknownSizeResponseLimit.
constexpr long long kResponseHeaderAllowance = 64 * 1024;
constexpr long long kLargestExpectedBody = 64 * 1024 * 1024;
constexpr long long kUnknownSizeResponseLimit = 16 * 1024 * 1024;
long long httpResponseLimit(long long expectedSize);

// floor(100 * received / expected), not clamped; 0 when expected is not positive.
int progressPercent(long long received, long long expected);

} // namespace tansy
