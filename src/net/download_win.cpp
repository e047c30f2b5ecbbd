// Fetches through the system's URL downloader (it speaks HTTPS and follows
// redirects).
#include "net/http_client.h"

#include "net/http_request.h"
#include "net/temp_names.h"
#include "platform/files.h"

#include <windows.h>
#include <urlmon.h>

namespace tansy {
namespace {

std::string environmentValue(const char* name) {
    char value[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

LocalTime localTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// The downloader may answer from the browser cache; the checks want what the
// server holds now (a stale descriptor would hide an update), so the cached
// copy is dropped first. wininet is loaded only for this.
void forgetCachedCopy(const std::string& url) {
    HMODULE wininet = LoadLibraryA("wininet.dll");
    if (!wininet) return;
    using DeleteEntry = BOOL(WINAPI*)(LPCSTR);
    FARPROC found = GetProcAddress(wininet, "DeleteUrlCacheEntryA");
    if (found) reinterpret_cast<DeleteEntry>(reinterpret_cast<void*>(found))(url.c_str());
    FreeLibrary(wininet);
}

} // namespace

bool downloadToFile(const std::string& url, const std::string& file) {
    forgetCachedCopy(url);
    return SUCCEEDED(URLDownloadToFileA(nullptr, url.c_str(), file.c_str(), 0, nullptr));
}

std::string downloadToText(const std::string& url) {
    const std::string file = downloadTempFile(environmentValue("TEMP"), localTimeNow());
    if (!downloadToFile(url, file)) return {};
    // The texts fetched this way (the update descriptor, the version page)
    // are small; a file far larger is not one of them and is not read in.
    std::string bytes;
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &facts) &&
        facts.nFileSizeHigh == 0 && facts.nFileSizeLow <= kUnknownSizeResponseLimit)
        files::readWholeFile(file, bytes);
    DeleteFileA(file.c_str());
    return bytes;
}

} // namespace tansy
