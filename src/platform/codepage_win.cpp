#include "platform/codepage.h"

#include <windows.h>

namespace tansy {
namespace {

std::u16string toUtf16(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

std::string fromUtf16(UINT codePage, std::u16string_view text) {
    if (text.empty()) return {};
    const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
    int n = WideCharToMultiByte(codePage, 0, w, static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

} // namespace

std::string utf8ToAnsi(std::string_view utf8) { return fromUtf16(CP_ACP, toUtf16(CP_UTF8, utf8)); }
std::string ansiToUtf8(std::string_view ansi) { return fromUtf16(CP_UTF8, toUtf16(CP_ACP, ansi)); }
std::u16string ansiToUtf16(std::string_view ansi) { return toUtf16(CP_ACP, ansi); }
std::string utf16ToAnsi(std::u16string_view text) { return fromUtf16(CP_ACP, text); }
std::string oemToAnsi(std::string_view oem) { return fromUtf16(CP_ACP, toUtf16(CP_OEMCP, oem)); }
unsigned ansiCodePage() { return GetACP(); }

bool ansiToOem(std::string_view ansi, std::string& oem) {
    oem.clear();
    const std::u16string wide = toUtf16(CP_ACP, ansi);
    if (wide.empty()) return true;
    const wchar_t* w = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = static_cast<int>(wide.size());
    // Best-fit mapping would turn a letter into a look-alike and so name
    // another file; UTF-8 (the system-wide UTF-8 option) takes no flags.
    const UINT codePage = GetOEMCP();
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(codePage, flags, w, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, w, length, out.data(), n, nullptr, nullptr);
    // A character without a form became the default character: the text no
    // longer reads back as it was.
    if (toUtf16(codePage, out) != wide) return false;
    oem = std::move(out);
    return true;
}

} // namespace tansy
