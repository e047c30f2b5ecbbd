#include "splash_host.h"

#include "language/language.h"
#include "net/progress_ring_win.h"
#include "ui/picture_win.h"

namespace tansy::test {

SplashHost::SplashHost() : host_(640, 400, L"Tansy APK") {
    loadLanguage("EN");
    loadScreenText(0);
    picture_ = createPicture(host_.get(), 1001, 0, 0, 640, 400);
    drawBitmapResource(picture_, "SPLASH", 0, 0, 640, 400);
    redrawPicture(picture_);
    HDC screen = GetDC(nullptr);
    int height = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        FIXED_PITCH | FF_MODERN, "Lucida Console");
    setProgressPicture(picture_, font_);
    pump(100);
}

SplashHost::~SplashHost() {
    setProgressPicture(nullptr, nullptr);
    DestroyWindow(picture_);
    if (font_) DeleteObject(font_);
}

std::string freshFolder(const std::string& name) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    std::string folder = std::string(temp) + "tansy_net_" + std::to_string(GetCurrentProcessId()) +
                         "_" + std::to_string(++serial) + "_" + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace tansy::test
