// The two fetchers of the start-up checks (Windows only; the decisions they
// rest on are in http_request.h). Both run on the checks' worker thread.
#pragma once

#include <string>

namespace tansy {

// A minimal HTTP/1.0 GET to port 80 of the URL's host. body receives the
// response with its header cut away (see cutResponseHeader); an error page
// comes back like any other body. With expectedSize > 0 the splash screen's
// progress ring follows the download. Returns the seconds the request took,
// or -1 when there was no connection within 5000 ms or a receive failed
// (what came so far stays in body).
double httpGet(const std::string& url, std::string& body, long long expectedSize);

// The URL fetched by the system's URL downloader (HTTPS, redirects) into a
// TEMP file that is read and deleted; empty text on any failure, and for a
// file larger than kUnknownSizeResponseLimit (deleted unread).
std::string downloadToText(const std::string& url);

// The URL fetched by the system's URL downloader into file; false on failure.
bool downloadToFile(const std::string& url, const std::string& file);

} // namespace tansy
